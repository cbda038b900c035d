/*
 * UTF-8 and UTF-16 conversions through the Windows code-page calls, each called twice: once with
 * no buffer to learn the size, then again to fill it.
 */
#include "files/wide_text.h"

#include <windows.h>

std::wstring wide_text(std::string_view text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // A failed or empty conversion gives a size of 0 and so an empty result.
    std::wstring out(size > 0 ? size : 0, L'\0');
    if (size > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    }
    return out;
}

std::string utf8_text(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr, nullptr);
    }
    // With length -1 the count includes the terminator (L"ab" gives 3 bytes), so the last byte is
    // dropped.
    if (length < 0 && !out.empty()) {
        out.pop_back(); // the terminator
    }
    return out;
}

std::string windows_words(unsigned long code) {
    wchar_t text[512] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       text, sizeof text / sizeof text[0], nullptr);
    std::string words = utf8_text(text, static_cast<int>(length));
    while (!words.empty() &&
           (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) {
        words.pop_back();
    }
    // FormatMessageW returns 0 for a code it has no text for, leaving nothing to convert, so the
    // code number is shown instead.
    return words.empty() ? "error " + std::to_string(code) : words;
}
