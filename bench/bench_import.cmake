quillo_bench(import quillo_app quillo_interchange dep::xlsxwriter dep::zip)
