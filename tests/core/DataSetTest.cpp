/*
 * Checks that a DataSet hands a value back just for the exact type it was stored with, and that
 * its keys keep the order in which they were first set.
 */
#include <gtest/gtest.h>

#include <vornis/BooleanProperty.h>
#include <vornis/DataSet.h>
#include <vornis/Graph.h>

using namespace vornis;

TEST(DataSet, TypedValuesAndWrongTypeReads) {
  std::unique_ptr<Graph> g(newGraph());
  BooleanProperty selection(g.get());
  DataSet ds;
  ds.set("distance", 5u);
  ds.set("direction", 2);
  ds.set("startingnodes", &selection);
  ds.set("name", std::string("x"));
  ds.set("ratio", 0.5);
  ds.set("flag", true);
  ds.set("graph", g.get());

  unsigned int u = 0;
  // Starts at a value that is not stored anywhere in the set, so a failed read that wrote to it
  // would show.
  int i = 7;
  double d = 0;
  BooleanProperty* b = nullptr;
  EXPECT_TRUE(ds.get("distance", u));
  EXPECT_EQ(u, 5u);
  EXPECT_FALSE(ds.get("distance", i));  // stored as unsigned: an int read fails
  EXPECT_EQ(i, 7);                      // and leaves the output alone
  EXPECT_FALSE(ds.get("missing", d));
  EXPECT_TRUE(ds.get("startingnodes", b));
  EXPECT_EQ(b, &selection);
  // The stored type is BooleanProperty*. Reading it as a pointer to the base class fails, as no
  // conversion is tried.
  PropertyInterface* base = nullptr;
  EXPECT_FALSE(ds.get("startingnodes", base));
  EXPECT_TRUE(ds.isTypeOf<int>("direction"));
  EXPECT_FALSE(ds.isTypeOf<unsigned int>("direction"));
  EXPECT_EQ(ds.keys(), (std::vector<std::string>{"distance", "direction", "startingnodes", "name",
                                                 "ratio", "flag", "graph"}));
  ds.set("distance", std::string("far"));  // replacing keeps the key's place
  // The key now holds a string, so the read that worked before is refused.
  EXPECT_FALSE(ds.get("distance", u));
  EXPECT_EQ(ds.keys().front(), "distance");
  ds.remove("distance");
  EXPECT_FALSE(ds.exists("distance"));
  EXPECT_EQ(ds.size(), 6u);
}
