quillo_bench(key_to_frame quillo_app zarn_host dep::fmt)
