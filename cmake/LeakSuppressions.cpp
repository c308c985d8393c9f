// Linked into every program of a sanitizer build, so that the suppressions hold wherever it
// runs, with no file to find: a path in LSAN_OPTIONS breaks at a blank or a colon.

extern "C" const char *__lsan_default_suppressions();

extern "C" const char *__lsan_default_suppressions()
{
    // Leaks reported inside system libraries that the program does not own: their caches and
    // shared connections live until the process ends by design.
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           // The C library's newlocale keeps the search path that LOCPATH gives when the locale
           // is not found there; only the test of a locale that is not installed sets it. The
           // frame reads __argz_add_sep with the C library's debug symbols and argz_add_sep
           // without them: the shorter name matches both.
           "leak:argz_add_sep\n";
}
