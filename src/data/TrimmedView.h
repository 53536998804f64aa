#pragma once

#include <QStringView>

namespace vanteo {

// The part of text between its leading and trailing blanks, where isBlank says what a blank is
// (each reader of text has its own idea: a settings line, a sort key).
template <typename IsBlank>
QStringView TrimmedView(QStringView text, IsBlank isBlank)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace vanteo
