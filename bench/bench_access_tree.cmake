quillo_bench(access_tree quillo_app dep::fmt)
