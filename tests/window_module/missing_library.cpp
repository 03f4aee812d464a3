// A shared library that a stand-in module needs and that is not where the
// module is looked for, as SDL2 is not on a machine without it.
extern "C" __attribute__((visibility("default"))) int tarvell_missing_library()
{
    return 1;
}
