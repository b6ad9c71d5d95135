/*
 * Reads fields out of a message's JSON: the Field functions throw InvalidParams when one is
 * missing or of the wrong type, while Path answers with a null pointer.
 */
#include "lsp/Params.h"

namespace lsp {

// The reference points into the object given, which must outlive it.
const Json& Field(const Json& object, const char* name) {
    if (!object.is_object()) throw InvalidParams(std::string("expected an object with '") + name + "'");
    const auto field = object.find(name);
    if (field == object.end()) throw InvalidParams(std::string("missing '") + name + "'");
    return *field;
}

std::string StringField(const Json& object, const char* name) {
    const Json& field = Field(object, name);
    if (!field.is_string()) throw InvalidParams(std::string("'") + name + "' must be a string");
    return field.get<std::string>();
}

std::size_t UnsignedField(const Json& object, const char* name) {
    const Json& field = Field(object, name);
    // The library parses integers from 0 up as unsigned, so -1 and 1.0 are both refused.
    if (!field.is_number_unsigned()) throw InvalidParams(std::string("'") + name + "' must be a number from 0");
    return field.get<std::size_t>();
}

std::string UriOf(const Json& params) { return StringField(Field(params, "textDocument"), "uri"); }

const Json* Path(const Json& object, std::initializer_list<const char*> names) {
    const Json* at = &object;
    for (const char* name : names) {
        if (!at->is_object()) return nullptr;
        const auto next = at->find(name);
        if (next == at->end()) return nullptr;
        at = &*next;
    }
    // A field that is present but holds JSON null gives a pointer to that null, not nullptr.
    return at;
}

}  // namespace lsp
