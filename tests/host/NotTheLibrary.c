/* A well-formed shared library that exports TYPE274 and nothing else the tool needs. */
#if defined(_WIN32)
__declspec(dllexport)
#else
__attribute__((visibility("default")))
#endif
int TYPE274(void) { return 1; }
