// Opening or recalculating a large workbook allocates hundreds of megabytes at once, and on
// small pages most of that time goes to page faults. The allocator reads these settings by this
// name as it starts, before the first allocation, so its regions are backed by transparent huge
// pages from the start, without restarting the process or asking the user to set anything.
extern "C" {
[[gnu::used, gnu::visibility("default")]] const char* malloc_conf = "thp:always,metadata_thp:auto";
}
