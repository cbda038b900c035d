// The version a module file carries in its version resource.
#pragma once

#include <string>
#include <string_view>

// "2.0.0" from the file's fixed version record (a fourth number only when it is not 0); empty
// when the file has none.
std::string module_version(std::string_view bytes);
