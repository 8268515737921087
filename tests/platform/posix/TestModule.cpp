// C linkage keeps the exported name exactly as the loader test looks it up.
extern "C" int velomira_test_module_answer()
{
    return 42;
}
