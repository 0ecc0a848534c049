quillo_bench(crdt zarn_crdt)
