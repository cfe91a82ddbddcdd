// Exports a function, but neither VSTPluginMain nor main.

extern "C" __attribute__((visibility("default"))) int vn_test_not_an_entry()
{
    return 42;
}
