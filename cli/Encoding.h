// Encoding: the two text encodings the filter reads and writes.
#pragma once

enum class Encoding { Utf8, Cp1251 };
