#pragma once

#include <QString>

/// The stamps and the clock caption are English texts that read left to right, with the user's
/// local date and time inside them. A locale's formats may carry right-to-left marks (Arabic
/// dates are d<RLM>/M<RLM>/yyyy, written for right-to-left text), and inside a left-to-right
/// line those marks turn the numbers after them around: "Date: 22/12/2026" shows as
/// "Date: 222026/12/".
///
/// Returns `text` as it is to be shown: each right-to-left mark becomes a left-to-right mark, so
/// the values read left to right like the line they stand in. Words of a right-to-left script
/// (an Arabic AM or PM) still read right to left. The marks are invisible either way; the log
/// keeps the text as the locale wrote it.
QString shownLeftToRight(QString text);
