quillo_fuzzer(crdt_load zarn_crdt)
