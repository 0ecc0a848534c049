quillo_bench(doc_comments quillo_doc)
