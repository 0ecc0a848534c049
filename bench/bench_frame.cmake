quillo_bench(frame quillo_app dep::fmt)
