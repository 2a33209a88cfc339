// How both consoles read a line: a byte or a unit at a time up to the line
// feed, so that nothing after it is taken from the stream, with the carriage
// return of a Windows line end dropped.
#pragma once

#include <cstdio>
#include <string>

namespace lockvane::cli {

// Appends what `readOne` gives until a line feed (not appended) or the end;
// `readOne(unit)` is false at the end. True when anything came, a lone line
// feed included.
template <class Text, class ReadOne>
bool ReadToLineFeed(ReadOne readOne, Text& text) {
    bool any = false;
    // Room for any password at once, so that growing leaves no copy of one
    // behind in freed memory.
    text.reserve(text.size() + 256);
    typename Text::value_type unit;
    while (readOne(unit)) {
        any = true;
        if (unit == '\n') break;
        text.push_back(unit);
    }
    return any;
}

// Drops the carriage return a Windows line end leaves before the line feed.
void DropLineEnd(std::string& line);

// The first line of `file`, which this closes, without its line end; false
// when there is no file or reading it failed.
bool ReadFirstLineOf(std::FILE* file, std::string& line);

}  // namespace lockvane::cli
