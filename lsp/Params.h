// Params: the parts of a message's parameters, each read or refused with -32602 naming the field.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "lsp/JsonRpc.h"

namespace lsp {

const Json& Field(const Json& object, const char* name);
std::string StringField(const Json& object, const char* name);
std::size_t UnsignedField(const Json& object, const char* name);
// The uri of params.textDocument.
std::string UriOf(const Json& params);

// A part that may be missing: nullptr where any name on the way is not there.
const Json* Path(const Json& object, std::initializer_list<const char*> names);

}  // namespace lsp
