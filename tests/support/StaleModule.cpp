// A module as an older build would leave it: the entry answers, with another interface version.
extern "C" __attribute__((visibility("default"))) const void *vanteo_module_entry()
{
    static const int version = 0;
    return &version;
}
