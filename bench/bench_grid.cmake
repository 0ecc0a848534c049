quillo_bench(grid quillo_grid dep::fmt)
