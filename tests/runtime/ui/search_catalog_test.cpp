/*
 * Tests a search catalogue that keeps, for each key, a normalised text and a SearchResult, and
 * answers a query only with entries that match every query word as a prefix or inside a word.
 * Entries change directly through upsert and remove, or through whole batches (replace_all) and
 * change batches (amend, amend_later) that wait until the catalogue is next used, with any call
 * such as search_limited, stats, contains or remove counting as a use. A replace_all given while
 * another waits drops the earlier one and the changes queued before it. Query pages carry cursors
 * that go stale when the revision moves. A final test reads the same shared catalogue through a
 * CatalogProvider.
 */
#include "runtime/ui/search_catalog.h"

#include <gtest/gtest.h>

#include "runtime/ui/search_text.h"

namespace zarn::ui::search::provider {
namespace {

// The address is the action prefix, the key, then "#open". With resource_of as resolver, the part
// before "#" names the key, so upsert accepts this result only under the key it was built for, as
// the "other" case below shows.
SearchResult result_for(std::string key, std::string title, std::string category = "Sheet cells") {
  SearchResult r;
  r.category = std::move(category);
  r.title = std::move(title);
  r.address = std::string(SearchResult::kActionAddressPrefix) + key + "#open";
  return r;
}

// Stands in for the action framework: the resource is everything before "#".
std::optional<std::string> resource_of(std::string_view action) {
  // An address with no "#" resolves to no resource at all.
  auto hash = action.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  return std::string(action.substr(0, hash));
}

// Keeps result order, so comparing these vectors also checks the ranking, not just the set found.
std::vector<std::string> titles(const std::vector<SearchResult>& results) {
  std::vector<std::string> out;
  for (const auto& r : results) out.push_back(r.title);
  return out;
}

// Every test here uses one catalogue named "Quillo" with resource_of as its resolver.
class CatalogTest : public ::testing::Test {
 protected:
  void put(const std::string& key, const std::string& text, const std::string& title) {
    // A put that isn't Stored fails the test and names the key that failed.
    EXPECT_EQ(catalog.upsert(key, text, result_for(key, title)), UpsertOutcome::Stored) << key;
  }
  SearchCatalog catalog{"Quillo", resource_of};
};

TEST(SearchText, NormalisesCaseAndSeparators) {
  EXPECT_EQ(normalize_search_text("Sheet1!B12"), "sheet1 b12");
  // The explicit length 25 keeps the embedded NUL bytes, which normalise to single spaces like the
  // "!", "=", "(" and ":" separators.
  EXPECT_EQ(normalize_search_text(std::string("A1\0Budget!A1\0=SUM(B2:B9)\0", 25)),
            "a1 budget a1 sum b2 b9");
  // Normalisation trims, lowercases É to é, and folds ß to "ss".
  EXPECT_EQ(normalize_search_text("  \u00c9T\u00c9  Stra\u00dfe "), "\u00e9t\u00e9 strasse");
  EXPECT_EQ(index_tokens("a1 budget a1"), (std::vector<std::string>{"a1", "budget", "a1"}));
  // Grams are three-character windows: "budget" gives four, "a1" is too short and gives none, and
  // "été" is three characters (six bytes) and gives exactly one.
  EXPECT_EQ(index_grams({"budget", "a1", "\u00e9t\u00e9"}),
            (std::vector<std::string>{"bud", "udg", "dge", "get", "\u00e9t\u00e9"}));
}

TEST_F(CatalogTest, UpsertRefusesMismatchedOrMissingAddressesAndKeepsEqualEntries) {
  // Each refused case leaves nothing behind, which the zero entry count below confirms.
  EXPECT_EQ(catalog.upsert("", "x", result_for("", "x")), UpsertOutcome::Ignored);
  SearchResult plain = result_for("k", "x");
  plain.address = "k#open";  // no action prefix
  EXPECT_EQ(catalog.upsert("k", "x", plain), UpsertOutcome::Ignored);
  EXPECT_EQ(catalog.upsert("k", "x", result_for("other", "x")), UpsertOutcome::Ignored);
  EXPECT_EQ(catalog.upsert(std::string(kMaxKeyBytes + 1, 'k'), "x",
                           result_for(std::string(kMaxKeyBytes + 1, 'k'), "x")),
            UpsertOutcome::Ignored);
  EXPECT_EQ(catalog.stats().entries, 0u);

  put("quillo.cell:s1,0,0", "A1 Budget!A1 5 5", "Budget!A1");
  auto revision = catalog.stats().revision;
  // This text differs only in case and spacing, so it normalises to the stored one; with an equal
  // result it counts as Unchanged and the revision stays where it was.
  EXPECT_EQ(catalog.upsert("quillo.cell:s1,0,0", "a1  budget!A1 5 5",
                           result_for("quillo.cell:s1,0,0", "Budget!A1")),
            UpsertOutcome::Unchanged);
  EXPECT_EQ(catalog.stats().revision, revision);
  // A real text change bumps the revision and drops the old postings, so "5" no longer finds the
  // entry while "6" does.
  put("quillo.cell:s1,0,0", "A1 Budget!A1 6 6", "Budget!A1");
  EXPECT_GT(catalog.stats().revision, revision);
  EXPECT_TRUE(catalog.search_limited("5", 10).empty());
  EXPECT_EQ(catalog.search_limited("6", 10).size(), 1u);
}

TEST_F(CatalogTest, QueriesMatchEveryWordAsPrefixOrSubstringBestFirst) {
  put("quillo.sheet:s1", "Budget", "Budget");
  put("quillo.cell:s1,0,0", "A1 Budget!A1 Rent Rent", "Budget!A1");
  put("quillo.cell:s1,0,1", "A2 Budget!A2 =SUM(B2:B9) 1200", "Budget!A2");
  put("quillo.sheet:s2", "Forecast budgets", "Forecast budgets");
  // The sheet titled exactly "Budget" comes first and "Forecast budgets", which matches only as a
  // prefix of "budgets", comes last.
  EXPECT_EQ(titles(catalog.search_limited("budget", 10)),
            (std::vector<std::string>{"Budget", "Budget!A1", "Budget!A2", "Forecast budgets"}));
  // Both words must match, and only A2 contains "a2"; the uppercase query still matches.
  EXPECT_EQ(titles(catalog.search_limited("BUDGET a2", 10)),
            (std::vector<std::string>{"Budget!A2"}));
  // "udge" begins no word, so all four entries are found through the grams.
  EXPECT_EQ(titles(catalog.search_limited("udge", 10)).size(), 4u);  // inside a word
  EXPECT_EQ(titles(catalog.search_limited("sum b2", 10)), (std::vector<std::string>{"Budget!A2"}));
  // An empty query and one that normalises to nothing, such as "!!", return no results rather than
  // every entry.
  EXPECT_TRUE(catalog.search_limited("", 10).empty());
  EXPECT_TRUE(catalog.search_limited("!!", 10).empty());
  EXPECT_TRUE(catalog.search_limited("budget nowhere", 10).empty());
  // The limit caps the count even though four entries match.
  EXPECT_EQ(catalog.search_limited("budget", 2).size(), 2u);
}

TEST_F(CatalogTest, RemovalDropsTheEntryAndItsPostings) {
  put("quillo.cell:s1,1,0", "B1 Budget!B1 Rent =A1*2", "Budget!B1");
  put("quillo.cell:s1,0,0", "A1 Budget!A1 5", "Budget!A1");
  auto before = catalog.stats();
  // The first removal returns true and the second returns false because the key is already gone.
  EXPECT_TRUE(catalog.remove("quillo.cell:s1,1,0"));
  EXPECT_FALSE(catalog.remove("quillo.cell:s1,1,0"));
  EXPECT_FALSE(catalog.contains("quillo.cell:s1,1,0"));
  EXPECT_TRUE(catalog.search_limited("b1", 10).empty());
  auto after = catalog.stats();
  EXPECT_EQ(after.entries, 1u);
  // The token and gram counts shrink, which shows B1's postings were dropped along with the entry.
  EXPECT_LT(after.tokens, before.tokens);
  EXPECT_LT(after.grams, before.grams);
}

TEST_F(CatalogTest, PagesWalkTheResultsAndGoStaleOnChange) {
  for (int i = 0; i < 7; ++i) {
    std::string key = "quillo.cell:s1,0," + std::to_string(i);
    put(key, "total row " + std::to_string(i), "T" + std::to_string(i));
  }
  std::vector<std::string> seen;
  std::optional<SearchCursor> cursor;
  do {
    // Seven matches at three per page give pages of 3, 3 and 1; the last page has no next cursor,
    // which ends the loop.
    SearchPage page = catalog.query_page("total", cursor, 3);
    EXPECT_EQ(page.total, 7u);
    for (const auto& r : page.results) seen.push_back(r.title);
    cursor = page.next;
    if (cursor) {
      EXPECT_TRUE(catalog.cursor_is_current(*cursor));
    }
  } while (cursor);
  EXPECT_EQ(seen, (std::vector<std::string>{"T0", "T1", "T2", "T3", "T4", "T5", "T6"}));
  // A cursor taken from the first page goes stale once the removal moves the revision. Asking with
  // it starts over from the first page, which now begins at T1.
  SearchCursor old = *catalog.query_page("total", std::nullopt, 3).next;
  catalog.remove("quillo.cell:s1,0,0");
  EXPECT_FALSE(catalog.cursor_is_current(old));
  EXPECT_EQ(catalog.query_page("total", old, 3).results.front().title, "T1");  // starts over
}

// Many removals and re-indexings (enough to compact the postings several times) answer as a
// catalogue built from the final entries alone, except that a re-indexed entry keeps its place
// in the order of first indexing.
TEST(SearchCatalog, ChurnAnswersAsAFreshCatalogue) {
  SearchCatalog churned("Quillo", resource_of);
  SearchCatalog fresh("Quillo", resource_of);
  // Every third row is removed in every round and never comes back; all other rows are rewritten
  // with that round's text. "lucky" appears only in round 3, on rows divisible by 7 that are not
  // divisible by 3, such as 7 and 14.
  const auto key = [](int i) { return "quillo.cell:s1,0," + std::to_string(i); };
  const auto text = [](int i, int round) {
    return "row " + std::to_string(i) + (i % 2 == 0 ? " even" : " odd") + " round" +
           std::to_string(round) + (round == 3 && i % 7 == 0 ? " lucky" : "");
  };
  constexpr int kRows = 3000;
  // There are 3000 rows, enough churn to compact the postings several times.
  for (int i = 0; i < kRows; ++i) churned.upsert(key(i), text(i, 0), result_for(key(i), key(i)));
  for (int round = 1; round <= 3; ++round) {
    for (int i = 0; i < kRows; ++i) {
      if (i % 3 == 0) {
        churned.remove(key(i));
      } else {
        churned.upsert(key(i), text(i, round), result_for(key(i), key(i)));
      }
    }
  }
  for (int i = 0; i < kRows; ++i) {
    // The fresh catalogue gets only the final, round-3 texts of the surviving rows, in the same
    // key order.
    if (i % 3 != 0) fresh.upsert(key(i), text(i, 3), result_for(key(i), key(i)));
  }
  for (const char* query :
       {"row", "even", "odd lucky", "round3", "round2", "ro", "12", "lucky 14"}) {
    EXPECT_EQ(titles(churned.search_limited(query, kMaxResults)),
              titles(fresh.search_limited(query, kMaxResults)))
        << query;
  }
  // This guards against both catalogues agreeing only because they both find nothing.
  EXPECT_FALSE(churned.search_limited("lucky", 10).empty());
  const SearchStats a = churned.stats();
  const SearchStats b = fresh.stats();
  // The revision is left out of the comparison, since churn moves it further than a single build
  // does.
  EXPECT_EQ(std::tie(a.entries, a.tokens, a.grams), std::tie(b.entries, b.tokens, b.grams));
}

// A batch runs at the catalogue's next use and answers as upserting its entries and removing the
// rest would: unchanged entries keep their place and the revision, later calls come after it,
// and a batch replaced before it ran never runs.
TEST_F(CatalogTest, ABatchReplacesEveryEntryWhenTheCatalogueIsNextUsed) {
  put("quillo.cell:s1,0,0", "alpha", "A1");
  put("quillo.cell:s1,0,1", "beta", "A2");
  put("quillo.cell:s1,0,2", "gamma", "A3");
  const auto revision = catalog.stats().revision;
  // Each result is titled by its text, and runs counts how many batches actually executed.
  const auto batch_of = [](std::vector<std::pair<std::string, std::string>> entries, int* runs) {
    return [entries = std::move(entries), runs](const EntrySink& sink) {
      ++*runs;
      for (const auto& [key, text] : entries) sink(key, text, result_for(key, text));
    };
  };
  int runs = 0;
  catalog.replace_all(batch_of({{"quillo.cell:s1,0,0", "never"}}, &runs));
  // This batch replaces the waiting "never" batch before anything uses the catalogue, so only this
  // one runs. The entry with an empty key is ignored.
  catalog.replace_all(batch_of({{"quillo.cell:s1,0,0", "beta"},  // changed
                                {"quillo.cell:s1,0,1", "beta"},  // as it was
                                {"quillo.cell:s1,0,3", "delta"},
                                {"", "ignored"}},
                               &runs));
  // A2's result is titled "A2", not its text: it changes too. Nothing ran yet.
  EXPECT_EQ(runs, 0);
  // The search is the first use, so it runs the batch: key 0 and key 1 now both hold "beta", key 2
  // is dropped and key 3 is added, which makes three entries.
  EXPECT_EQ(titles(catalog.search_limited("beta", 10)), (std::vector<std::string>{"beta", "beta"}));
  EXPECT_EQ(runs, 1);
  EXPECT_GT(catalog.stats().revision, revision);
  EXPECT_FALSE(catalog.contains("quillo.cell:s1,0,2"));
  EXPECT_EQ(catalog.stats().entries, 3u);

  // The same batch again changes nothing; a removal after a waiting batch is applied after it.
  const auto settled = catalog.stats().revision;
  catalog.replace_all(batch_of({{"quillo.cell:s1,0,0", "beta"},
                                {"quillo.cell:s1,0,1", "beta"},
                                {"quillo.cell:s1,0,3", "delta"}},
                               &runs));
  // stats() is a use, so the identical batch runs here and the revision stays put.
  EXPECT_EQ(catalog.stats().revision, settled);
  catalog.replace_all(batch_of({{"quillo.cell:s1,0,3", "delta"}}, &runs));
  // The removal first runs the waiting batch, which keeps only key 3, and then removes key 3,
  // leaving no entries. That makes three runs in all, since the "never" batch was dropped.
  EXPECT_TRUE(catalog.remove("quillo.cell:s1,0,3"));
  EXPECT_EQ(catalog.stats().entries, 0u);
  EXPECT_EQ(runs, 3);
}

TEST_F(CatalogTest, ChangesMadeWhileABatchWaitsAreAppliedAfterIt) {
  const auto key = [](int i) { return "quillo.cell:s1,0," + std::to_string(i); };
  const auto upsert = [&](int i, std::string text) {
    return EntryChange{key(i), text, result_for(key(i), text)};
  };
  // An EntryChange with no result is a removal.
  const auto removal = [&](int i) { return EntryChange{key(i), "", std::nullopt}; };
  put(key(9), "stale", "stale");
  int runs = 0;
  catalog.replace_all([&](const EntrySink& sink) {
    ++runs;
    for (const auto& [i, text] : {std::pair{0, "apple"}, {1, "banana"}, {2, "cherry"}}) {
      sink(key(i), text, result_for(key(i), text));
    }
  });
  // These changes are applied in order after the batch: key 1 is removed, key 3 ends as "elder",
  // key 0 becomes "apricot", and removing the absent key 7 does nothing. That leaves apricot,
  // cherry and elder; "stale" goes because the batch left key 9 out.
  catalog.amend({removal(1), upsert(3, "date"), upsert(0, "apricot"), removal(3),
                 upsert(3, "elder"), removal(7)});
  EXPECT_EQ(runs, 0);
  for (const auto& [query, expected] :
       std::vector<std::pair<std::string, std::string>>{{"apple", ""},
                                                        {"apricot", "apricot"},
                                                        {"banana", ""},
                                                        {"cherry", "cherry"},
                                                        {"date", ""},
                                                        {"elder", "elder"},
                                                        {"stale", ""}}) {
    const auto found = titles(catalog.search_limited(query, 10));
    EXPECT_EQ(found.empty() ? "" : found.front(), expected) << query;
  }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(catalog.stats().entries, 3u);
  // With no batch waiting, changes apply at once.
  catalog.amend({removal(2)});
  EXPECT_FALSE(catalog.contains(key(2)));
  // A newer batch holds every earlier change already: those still waiting are dropped.
  const auto only_fig = [&](const EntrySink& sink) {
    sink(key(0), "fig", result_for(key(0), "fig"));
  };
  // A grape change queued behind this batch is dropped by the next replace_all, so only fig
  // remains.
  catalog.replace_all(only_fig);
  catalog.amend({upsert(5, "grape")});
  catalog.replace_all(only_fig);
  EXPECT_TRUE(catalog.search_limited("grape", 10).empty());
  EXPECT_EQ(catalog.stats().entries, 1u);
}

// A whole batch taken back before it ran never runs, and what it owned is let go at once, with
// the changes queued behind it; queries answer from the entries as they were until the owner
// gives the next batch. With no whole batch waiting there is nothing to take back.
TEST_F(CatalogTest, AWithdrawnBatchNeverRunsAndLetsGoOfWhatItRead) {
  const auto key = [](int i) { return "quillo.cell:s1,0," + std::to_string(i); };
  put(key(0), "alpha", "alpha");
  EXPECT_FALSE(catalog.withdraw_waiting_batch());

  // The snapshot is shared between this test and the waiting batch's closure, so its use count
  // shows whether the catalogue still holds the batch.
  auto snapshot = std::make_shared<const std::string>("beta");
  int runs = 0;
  catalog.replace_all([snapshot, &runs, key](const EntrySink& sink) {
    ++runs;
    sink(key(0), *snapshot, result_for(key(0), *snapshot));
  });
  // The change batch is queued behind the whole batch and is withdrawn with it, so "gamma" never
  // appears.
  ASSERT_TRUE(catalog.amend_later(
      [&runs, key](const ChangeSink& sink) {
        ++runs;
        const SearchResult gamma = result_for(key(1), "gamma");
        sink(key(1), "gamma", &gamma);
      },
      1, 10));
  EXPECT_EQ(snapshot.use_count(), 2);
  EXPECT_TRUE(catalog.withdraw_waiting_batch());
  // Withdrawal releases the closure at once, not at the next use.
  EXPECT_EQ(snapshot.use_count(), 1);
  EXPECT_FALSE(catalog.withdraw_waiting_batch());
  EXPECT_EQ(titles(catalog.search_limited("alpha", 10)), std::vector<std::string>{"alpha"});
  EXPECT_TRUE(catalog.search_limited("gamma", 10).empty());
  EXPECT_EQ(runs, 0);

  catalog.replace_all(
      [key](const EntrySink& sink) { sink(key(0), "delta", result_for(key(0), "delta")); });
  // After a withdrawal, the next replace_all runs as usual.
  EXPECT_EQ(titles(catalog.search_limited("delta", 10)), std::vector<std::string>{"delta"});
  EXPECT_EQ(catalog.stats().entries, 1u);
}

// Change batches run at the next use, in the order given among amends and after a waiting
// whole batch (which drops those given before it); past their limit they are refused and
// nothing of them waits.
TEST_F(CatalogTest, ChangeBatchesRunAtTheNextUseInOrder) {
  const auto key = [](int i) { return "quillo.cell:s1,0," + std::to_string(i); };
  struct Change {
    int cell;
    const char* text;  // none for a removal
  };
  int runs = 0;
  const auto batch_of = [&](std::vector<Change> changes) {
    // A null result pointer passed to the sink is a removal, and a non-null one is an upsert.
    return [&, changes](const ChangeSink& sink) {
      ++runs;
      for (const Change& change : changes) {
        if (change.text == nullptr) {
          sink(key(change.cell), {}, nullptr);
        } else {
          const SearchResult result = result_for(key(change.cell), change.text);
          sink(key(change.cell), change.text, &result);
        }
      }
    };
  };
  put(key(0), "apple", "apple");
  put(key(1), "banana", "banana");
  // The batches and the amend apply in the order given: key 0 becomes apricot, key 2 is added then
  // removed, key 1 is removed, key 3 becomes date. The refused elder batch never runs, leaving two
  // entries after two runs.
  ASSERT_TRUE(catalog.amend_later(batch_of({{0, "apricot"}, {2, "cherry"}}), 2, 10));
  catalog.amend({EntryChange{key(2), "", std::nullopt}});
  ASSERT_TRUE(catalog.amend_later(batch_of({{1, nullptr}, {3, "date"}}), 2, 10));
  // Past the limit, counting what already waits: refused, and it never runs.
  EXPECT_FALSE(catalog.amend_later(batch_of({{4, "elder"}}), 6, 10));
  EXPECT_EQ(runs, 0);
  for (const auto& [query, expected] :
       std::vector<std::pair<std::string, std::string>>{{"apple", ""},
                                                        {"apricot", "apricot"},
                                                        {"banana", ""},
                                                        {"cherry", ""},
                                                        {"date", "date"},
                                                        {"elder", ""}}) {
    const auto found = titles(catalog.search_limited(query, 10));
    EXPECT_EQ(found.empty() ? "" : found.front(), expected) << query;
  }
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(catalog.stats().entries, 2u);

  // A whole batch given later holds every change waiting before it.
  ASSERT_TRUE(catalog.amend_later(batch_of({{5, "fig"}}), 1, 10));
  catalog.replace_all(
      [&](const EntrySink& sink) { sink(key(0), "grape", result_for(key(0), "grape")); });
  ASSERT_TRUE(catalog.amend_later(batch_of({{6, "kiwi"}}), 1, 1));
  // This use runs the grape batch and then the kiwi batch, which makes three runs in all.
  EXPECT_TRUE(catalog.contains(key(6)));
  EXPECT_FALSE(catalog.contains(key(5)));
  EXPECT_EQ(titles(catalog.search_limited("grape", 10)), std::vector<std::string>{"grape"});
  EXPECT_EQ(runs, 3);
}

// Many large entries replaced by batches, enough to grow the key table and collect the texts
// of replaced entries several times, answer as a catalogue built from the last batch alone.
TEST(SearchCatalog, RepeatedBatchesAnswerAsAFreshCatalogue) {
  const auto key = [](int i) { return "quillo.cell:s1,0," + std::to_string(i); };
  const auto text = [](int i, int round) {
    return "row " + std::to_string(i) + " round" + std::to_string(round) + " " +
           std::string(600, static_cast<char>('a' + (i + round) % 26));
  };
  const auto batch = [&](int rows, int round) {
    return [=](const EntrySink& sink) {
      // Even rounds write every row and odd rounds only the odd rows. Round 5, with 4500 rows,
      // keeps the 2250 odd ones. Each text carries 600 bytes of padding.
      for (int i = round % 2; i < rows; i += 1 + round % 2) {
        sink(key(i), text(i, round), result_for(key(i), key(i)));
      }
    };
  };
  SearchCatalog churned("Quillo", resource_of);
  for (int round = 0; round < 6; ++round) {
    churned.replace_all(batch(2000 + 500 * round, round));
    // Calling settle after each round lets that round be used; without it, replace_all would drop
    // every batch but the last.
    churned.settle();
  }
  SearchCatalog fresh("Quillo", resource_of);
  fresh.replace_all(batch(4500, 5));
  for (const char* query : {"row", "round5", "round4", "row 1999", "ro", "ffff"}) {
    EXPECT_EQ(titles(churned.search_limited(query, kMaxResults)),
              titles(fresh.search_limited(query, kMaxResults)))
        << query;
  }
  EXPECT_EQ(churned.stats().entries, 2250u);
  EXPECT_EQ(churned.stats().entries, fresh.stats().entries);
}

TEST(SearchCatalog, WithAnEmptyResolverAnyActionAddressIsAccepted) {
  // Built with an empty resolver, the catalogue accepts a result whose address names a different
  // key.
  SearchCatalog catalog("Quillo", {});
  EXPECT_EQ(catalog.name(), "Quillo");
  EXPECT_EQ(catalog.upsert("quillo.sheet:s1", "Budget", result_for("anything", "Budget")),
            UpsertOutcome::Stored);
  // A limit above kMaxResults still returns the single match.
  EXPECT_EQ(catalog.search_limited("budget", kMaxResults + 10).size(), 1u);
}

}  // namespace
}  // namespace zarn::ui::search::provider

#include "runtime/ui/catalog_provider.h"

namespace zarn::ui::search::provider {
namespace {

TEST(CatalogProvider, SeesLaterChangesOfTheSharedCatalogue) {
  // The provider shares the catalogue pointer, so upserts made after it was built are visible to
  // it.
  auto catalog = std::make_shared<SearchCatalog>("Quillo");
  CatalogProvider provider(catalog);
  EXPECT_EQ(provider.name(), "Quillo");
  EXPECT_TRUE(provider.search("budget").empty());
  for (int i = 0; i < 300; ++i) {
    std::string key = "quillo.cell:s," + std::to_string(i);
    catalog->upsert(key, "budget " + std::to_string(i), result_for(key, key));
  }
  // Of 300 matches, a search without a limit returns kDefaultSearchLimit.
  EXPECT_EQ(provider.search("budget").size(), kDefaultSearchLimit);
  EXPECT_EQ(provider.search_limited("budget", 10).size(), 10u);
  // The provider's statistics equal the catalogue's revision.
  EXPECT_EQ(provider.statistics(), catalog->stats().revision);
}

}  // namespace
}  // namespace zarn::ui::search::provider
