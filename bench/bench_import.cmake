quillo_bench(import quillo_interchange dep::xlsxwriter dep::zip)
