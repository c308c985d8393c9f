#pragma once

// What the log's bytes are on this system: its lines are text in the system's encoding of the
// locale, UTF-8 on Linux and the ANSI code page on Windows.

/// Fails the test case unless the process has the encoding that addEncodingRows' bytes are in,
/// so that a test environment with another one shows as such, not as a wrong log.
void requireLogEncoding();

/// Rows for copiesFieldsVerbatim (field, value, line, expected bytes) with text past ASCII, as
/// this system writes it.
void addEncodingRows();
