/*
 * Checks how delimited text is split into fields, rejoined after edits and searched. Field numbers
 * start at 1, and 0 is what both searches give when nothing matches. The split table compares
 * whole field lists through one helper, while the later tests build small parsers inline and look
 * at single fields, the joined text or search results.
 */
#include <gtest/gtest.h>

#include "host/skin/qstringparser.h"

namespace {

struct SplitCase {
  const char16_t* text;
  char16_t delimiter;
  char16_t quote;
  std::vector<const char16_t*> fields;
};

// Stops at GetCount(), so comparing the result catches a wrong count as well as a wrong field.
std::vector<CString> Fields(const CQStringParser& p) {
  std::vector<CString> out;
  for (int i = 1; i <= p.GetCount(); ++i) out.push_back(p.GetField(i));
  return out;
}

TEST(QStringParser, Splits) {
  const SplitCase cases[] = {
      {u"", u',', 0, {}},
      {u"a", u',', 0, {u"a"}},
      {u"a,b,c", u',', 0, {u"a", u"b", u"c"}},
      {u"a,,b", u',', 0, {u"a", u"", u"b"}},
      {u"a,", u',', 0, {u"a", u""}},
      {u",", u',', 0, {u"", u""}},
      {u" a , b ", u',', 0, {u" a ", u" b "}},
      {u"simple|flat", u'|', 0, {u"simple", u"flat"}},
      // Lists that begin with their own separator start with an empty field.
      {u"|/pics|/docs", u'|', 0, {u"", u"/pics", u"/docs"}},
      // Without a quote character, quotes are text.
      {u"\"a,b\",c", u',', 0, {u"\"a", u"b\"", u"c"}},
      {u"\"a,b\",c", u',', u'"', {u"a,b", u"c"}},
      {u"\"say \"\"hi\"\"\",x", u',', u'"', {u"say \"hi\"", u"x"}},
      {u"\"\",x", u',', u'"', {u"", u"x"}},
      {u"\"ab\"cd,e", u',', u'"', {u"abcd", u"e"}},
      {u"a\"b,c", u',', u'"', {u"a\"b", u"c"}},
      {u"\"open,never closed", u',', u'"', {u"open,never closed"}},
      {u"'x|y'|z", u'|', u'\'', {u"x|y", u"z"}},
      {u"no delimiter at all", 0, 0, {u"no delimiter at all"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    CQStringParser p(CString(c.text), c.delimiter, c.quote);
    std::vector<CString> want(c.fields.begin(), c.fields.end());
    EXPECT_EQ(Fields(p), want);
  }
}

TEST(QStringParser, FieldsOutsideTheRangeAreEmpty) {
  CQStringParser p(CString(u"a,b"));
  EXPECT_TRUE(p.GetField(0).IsEmpty());
  EXPECT_TRUE(p.GetField(-3).IsEmpty());
  EXPECT_TRUE(p.GetField(3).IsEmpty());
  EXPECT_EQ(p.GetField(2), CString(u"b"));
}

TEST(QStringParser, SetFieldGrowsAndRejoins) {
  CQStringParser p(CString(u"a,b"));
  p.SetField(2, CString(u"B"));
  // Fields 3 and 4 did not exist, so they are filled in as empty ones, hence the run of commas in
  // the joined text. Field 0 is then dropped and the count stays 5.
  p.SetField(5, CString(u"e"));
  p.SetField(0, CString(u"ignored"));
  EXPECT_EQ(p.GetCount(), 5);
  EXPECT_EQ(p.GetText(), CString(u"a,B,,,e"));

  // With a quote character the joined text splits back into the same fields.
  CQStringParser q(CString(u""), u',', u'"');
  q.SetField(1, CString(u"x,y"));
  // Field 1 holds the delimiter and this one the quote character, the two kinds of text that a
  // plain join would not split back.
  q.SetField(2, CString(u"\"quoted\""));
  q.SetField(3, CString(u"plain"));
  CQStringParser again(q.GetText(), u',', u'"');
  EXPECT_EQ(Fields(again), Fields(q));
}

TEST(QStringParser, FindAndFindExact) {
  CQStringParser p(CString(u"FlatStyle|simple|simpler| simple"), u'|');
  EXPECT_EQ(p.FindExact(CString(u"simple")), 2);
  EXPECT_EQ(p.FindExact(CString(u"Simple")), 0);
  EXPECT_EQ(p.FindExact(CString(u"flat")), 0);
  // Find ignores case and accepts part of a field, so "flat" is found in "FlatStyle", where
  // FindExact gives 0.
  EXPECT_EQ(p.Find(CString(u"flat")), 1);
  EXPECT_EQ(p.Find(CString(u"SIMPLER")), 3);
  EXPECT_EQ(p.Find(CString(u"none")), 0);
  EXPECT_EQ(p.Find(CString()), 0);
  // FindExact can match an empty field, here the second of three; empty text has no fields at all,
  // so there it gives 0.
  EXPECT_EQ(CQStringParser(CString(u"a||b"), u'|').FindExact(CString()), 2);
  EXPECT_EQ(CQStringParser(CString()).FindExact(CString()), 0);
}

}  // namespace
