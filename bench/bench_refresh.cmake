quillo_bench(refresh quillo_app dep::fmt)
