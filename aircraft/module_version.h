// The version a module file carries in its version resource, and whether a file is the module.
#pragma once

#include <string>
#include <string_view>

// "2.0.0" from the file's fixed version record (a fourth number only when it is not 0); empty
// when the file has none.
std::string module_version(std::string_view bytes);

// How two versions ("2.10.0", "2.9.0.1") compare, number by number, a missing number counting as
// 0: below 0 when `a` is older than `b`, 0 when they are the same, above 0 when `a` is newer.
int compare_versions(std::string_view a, std::string_view b);

// Why `bytes` are not engine_start.gau: a 32-bit Windows DLL carrying the module's version
// resource (its fixed record, and engine_start.gau as its original file name). "" when they are.
std::string not_the_module(std::string_view bytes);
