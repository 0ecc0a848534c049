quillo_fuzzer(recalc quillo_formula)
