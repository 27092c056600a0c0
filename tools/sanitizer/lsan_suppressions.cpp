// Leak reports that LeakSanitizer leaves out in the sanitizer build (the test programs and
// lorvane-cli): allocations made inside Mesa's software rasteriser, the offscreen GL of the render
// tests, whose worker threads may still hold a context's last work when a program ends. Our own
// allocations are never matched: a pattern matches only a stack with a frame inside these
// libraries.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libEGL_mesa.so\n";
}
