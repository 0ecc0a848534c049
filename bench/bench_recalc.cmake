quillo_bench(recalc quillo_formula dep::fmt)
