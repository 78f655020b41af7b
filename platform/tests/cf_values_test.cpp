// Values, containers, identity and ownership of the property-list model.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "cf/cf.h"
#include "test_support.h"

namespace vezel4::cf {
namespace {

// Pins down how property-list values behave when they are typed, compared, stored, shared and
// converted. Tables of named cases feed parameterised tests for type, equality, number conversion
// and file URLs; plain tests walk through edits of dictionaries and arrays where the order of the
// calls matters. Most expectations go through `cf::equal`, which compares contents, while checks
// on raw pointers or references prove that two names lead to the very same object. Containers hand
// out borrowed pointers, so a test that outlives the stored entry must first take a reference with
// `share`.
struct TypeCase {
  const char* name;
  ObjectRef value;
  TypeID type;
  bool isMutable;
};

class ValueTypes : public testing::TestWithParam<TypeCase> {};

TEST_P(ValueTypes, ReportTheirTypeIdAndMutability) {
  const auto& c = GetParam();
  // A factory such as the one for URLs can return null, and the lines below dereference the value,
  // so the test has to stop here.
  ASSERT_NE(c.value, nullptr);
  EXPECT_EQ(c.value->typeID(), c.type);
  EXPECT_EQ(c.value->isMutable(), c.isMutable);
  // A mutable container answers to both its mutable and immutable class, an immutable one only
  // to the latter.
  if (c.type == TypeID::kDictionary) {
    EXPECT_NE(as<Dictionary>(c.value.get()), nullptr);
    // The cast must succeed exactly when the case is marked mutable, so one line covers both kinds
    // of dictionary.
    EXPECT_EQ(as<MutableDictionary>(c.value.get()) != nullptr, c.isMutable);
    EXPECT_EQ(as<Array>(c.value.get()), nullptr);
  }
  if (c.type == TypeID::kArray) {
    EXPECT_NE(as<Array>(c.value.get()), nullptr);
    EXPECT_EQ(as<MutableArray>(c.value.get()) != nullptr, c.isMutable);
    EXPECT_EQ(as<Dictionary>(c.value.get()), nullptr);
  }
  // These two run for every case and work in both directions: the cast has to succeed for its own
  // type and fail for all others, containers included.
  EXPECT_EQ(as<String>(c.value.get()) != nullptr, c.type == TypeID::kString);
  EXPECT_EQ(as<Number>(c.value.get()) != nullptr, c.type == TypeID::kNumber);
}

INSTANTIATE_TEST_SUITE_P(
    All, ValueTypes,
    testing::Values(TypeCase{"string", str("a"), TypeID::kString, false},
                    TypeCase{"integer", Number::create(1), TypeID::kNumber, false},
                    TypeCase{"real", Number::create(1.5), TypeID::kNumber, false},
                    TypeCase{"boolean", Boolean::create(true), TypeID::kBoolean, false},
                    TypeCase{"url", URL::createWithString(*str("http://x/")), TypeID::kURL, false},
                    TypeCase{"data", Data::create("ab"), TypeID::kData, false},
                    TypeCase{"date", Date::create(0), TypeID::kDate, false},
                    TypeCase{"array", Array::create({}), TypeID::kArray, false},
                    TypeCase{"mutableArray", MutableArray::create(), TypeID::kArray, true},
                    TypeCase{"dictionary", Dictionary::create({}), TypeID::kDictionary, false},
                    TypeCase{"mutableDictionary", MutableDictionary::create(), TypeID::kDictionary,
                             true}),
    testing_support::CaseName{});

// The two values are built separately, so an expected match has to come from their contents and
// not from a shared address.
struct EqualityCase {
  const char* name;
  ObjectRef a;
  ObjectRef b;
  bool equal;
};

class ValueEquality : public testing::TestWithParam<EqualityCase> {};

TEST_P(ValueEquality, ComparesByValueWithAConsistentHash) {
  const auto& c = GetParam();
  // Asked from both sides, because each operand brings its own `isEqual`; the number 1 and the
  // text "1" must refuse each other whichever is asked.
  EXPECT_EQ(c.a->isEqual(*c.b), c.equal);
  EXPECT_EQ(c.b->isEqual(*c.a), c.equal);
  EXPECT_EQ(cf::equal(c.a.get(), c.b.get()), c.equal);
  // Equal values need equal hashes or a keyed lookup would miss them. Nothing is asked of unequal
  // pairs, since different values may collide.
  if (c.equal) {
    EXPECT_EQ(c.a->hash(), c.b->hash());
  }
}

// Makes a new dictionary with one entry on every call, so two calls with the same arguments give
// equal but distinct objects.
MutableDictionaryRef dictionaryOf(std::string_view key, ObjectRef value) {
  auto d = MutableDictionary::create();
  d->setValue(key, std::move(value));
  return d;
}

// Text is compared without Unicode normalisation: C3 A9 is one code point, é, while 65 CC 81 is an
// e followed by a combining accent, and the two differ. Numbers compare by value across
// representations, so 2 equals 2.0, also when nested in arrays. Mutability plays no part in
// equality, but the container type does: an empty array is not an empty dictionary.
INSTANTIATE_TEST_SUITE_P(
    All, ValueEquality,
    testing::Values(
        EqualityCase{"sameText", str("True"), str("True"), true},
        EqualityCase{"caseDiffers", str("True"), str("true"), false},
        EqualityCase{"composedVsDecomposed", str("\xC3\xA9"), str("e\xCC\x81"), false},
        EqualityCase{"integerAndWholeReal", Number::create(2), Number::create(2.0), true},
        EqualityCase{"integerAndFraction", Number::create(2), Number::create(2.5), false},
        EqualityCase{"numberAndString", Number::create(1), str("1"), false},
        EqualityCase{"booleans", Boolean::create(true), Boolean::create(false), false},
        EqualityCase{"data", Data::create("ab"), Data::create("ab"), true},
        EqualityCase{"dataDiffers", Data::create("ab"), Data::create("abc"), false},
        EqualityCase{"arrays", Array::create({str("a"), Number::create(1)}),
                     MutableArray::createCopy(*Array::create({str("a"), Number::create(1.0)})),
                     true},
        EqualityCase{"arrayOrder", Array::create({str("a"), str("b")}),
                     Array::create({str("b"), str("a")}), false},
        EqualityCase{"dictionaries", dictionaryOf("k", str("v")),
                     Dictionary::createCopy(*dictionaryOf("k", str("v"))), true},
        EqualityCase{"dictionaryValues", dictionaryOf("k", str("v")), dictionaryOf("k", str("w")),
                     false},
        EqualityCase{"emptyArrayAndDictionary", Array::create({}), Dictionary::create({}), false}),
    testing_support::CaseName{});

// An empty string is still an object, so it must differ from null on either side.
TEST(ValueEquality, NullIsEqualOnlyToNull) {
  EXPECT_TRUE(cf::equal(nullptr, nullptr));
  EXPECT_FALSE(cf::equal(str("").get(), nullptr));
  EXPECT_FALSE(cf::equal(nullptr, str("").get()));
}

TEST(Ownership, ShareGivesAnOwningReferenceToTheSameObject) {
  auto dictionary = MutableDictionary::create();
  auto inner = MutableDictionary::create();
  // Stores a second reference to `inner`, which the test keeps using afterwards.
  dictionary->setValue("inner", inner);
  Object* borrowed = dictionary->getValue("inner");
  ASSERT_EQ(borrowed, inner.get());
  // `getValue` returns a plain pointer that keeps nothing alive, so the reference has to be taken
  // while the dictionary still holds the object.
  const ObjectRef kept = share(borrowed);
  inner.reset();
  dictionary->removeValue("inner");
  ASSERT_EQ(kept.get(), borrowed);  // still alive through `kept`
  // There were three owners: `inner`, the dictionary and `kept`. The first two have let go, so a
  // count of 1 shows that `share` joined the existing ownership and that removal released the
  // entry.
  EXPECT_EQ(kept.use_count(), 1);
  // The type is spelled out because a bare `nullptr` gives the template nothing to deduce it from.
  EXPECT_EQ(share<Object>(nullptr), nullptr);
}

TEST(Identity, AStoredMutableDictionaryIsTheSameObjectWhenReadBack) {
  auto settings = MutableDictionary::create();
  auto model = MutableDictionary::create();
  settings->setValue("vezel4", model);
  auto* readBack = as<MutableDictionary>(settings->getValue("vezel4"));
  ASSERT_EQ(readBack, model.get());
  // Edits through the pointer read back, not through `model`; the next read from `settings` sees
  // the change only because storing did not copy the dictionary.
  readBack->setValue("WaitMode", str("secure"));
  const auto* again = as<Dictionary>(settings->getValue("vezel4"));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(cf::equal(again->getValue("WaitMode"), str("secure").get()));
}

// The number 1, the text "1" and the boolean true are three separate keys; none of them may
// overwrite or answer for another.
TEST(Dictionary, TakesKeysOfAnyTypeAndTextLookupsFindOnlyStringKeys) {
  auto d = MutableDictionary::create();
  d->setValue(Number::create(1), str("number key"));
  d->setValue(str("1"), str("string key"));
  d->setValue(Boolean::create(true), str("boolean key"));
  EXPECT_EQ(d->count(), 3);
  // Looks up with the real 1.0 what was stored under the integer 1. It works because the two are
  // equal and hash alike.
  EXPECT_TRUE(cf::equal(d->getValue(Number::create(1.0).get()), str("number key").get()));
  EXPECT_TRUE(cf::equal(d->getValue("1"), str("string key").get()));
  EXPECT_TRUE(cf::equal(d->getValue(Boolean::create(true).get()), str("boolean key").get()));
  EXPECT_EQ(d->getValue("\xFF"), nullptr);  // not UTF-8: no key can match
  // The cast selects the overload that takes an object as key; a null key finds nothing.
  EXPECT_EQ(d->getValue(static_cast<const Object*>(nullptr)), nullptr);
  // Removal matches by value too: a newly made number 1 removes the number key and leaves the text
  // key "1" in place.
  d->removeValue(Number::create(1).get());
  EXPECT_EQ(d->count(), 2);
  EXPECT_TRUE(d->containsKey("1"));
}

TEST(Dictionary, SetReplacesAddKeepsAndNullsAreIgnored) {
  auto d = MutableDictionary::create();
  d->setValue("k", str("first"));
  // `addValue` fills only a key that is absent, so "first" stays; `setValue` below replaces it.
  d->addValue(str("k"), str("ignored"));
  EXPECT_TRUE(cf::equal(d->getValue("k"), str("first").get()));
  d->setValue("k", str("second"));
  EXPECT_TRUE(cf::equal(d->getValue("k"), str("second").get()));
  // Neither a null value nor a null key makes an entry, so the count remains 1 for "k" alone.
  d->setValue("n", nullptr);
  d->setValue(ObjectRef{}, str("x"));
  EXPECT_EQ(d->count(), 1);
  d->removeAllValues();
  EXPECT_EQ(d->count(), 0);
}

TEST(Dictionary, CopiesAreShallowAndIndependentOfLaterEdits) {
  auto inner = MutableDictionary::create();
  auto d = MutableDictionary::create();
  d->setValue("inner", inner);
  // The copy takes the entries present now, so "later" never reaches it, but it shares the element
  // objects instead of cloning them.
  const auto copy = Dictionary::createCopy(*d);
  d->setValue("later", str("x"));
  EXPECT_EQ(copy->count(), 1);
  EXPECT_EQ(copy->getValue("inner"), inner.get());  // the same element object
  // The copy is immutable although its source is mutable.
  EXPECT_EQ(as<MutableDictionary>(copy.get()), nullptr);
  // The snapshot is taken with two entries, "inner" and "later", and keeps both after the
  // dictionary is emptied.
  const auto snapshot = d->keysAndValues();
  d->removeAllValues();
  EXPECT_EQ(snapshot.size(), 2U);
}

TEST(Array, ReadsInsideItsBoundsOnlyAndEditsInPlace) {
  auto a = MutableArray::create();
  a->appendValue(str("b"));
  a->insertValueAtIndex(0, str("a"));
  // The array is [a, b] here. Index 5 lies beyond the end, so the insertion is dropped without
  // padding, and the null appended next is dropped as well, leaving a count of 2.
  a->insertValueAtIndex(5, str("ignored"));
  a->appendValue(nullptr);
  ASSERT_EQ(a->count(), 2);
  EXPECT_TRUE(cf::equal(a->valueAtIndex(0), str("a").get()));
  // With two elements the last valid index is 1, so 2 is the first one outside. Indexes are
  // signed, which makes -1 a possible argument that must also give null.
  EXPECT_EQ(a->valueAtIndex(2), nullptr);
  EXPECT_EQ(a->valueAtIndex(-1), nullptr);
  // The search is by value, as the argument is a newly made string; -1 means not found.
  EXPECT_EQ(a->indexOfValue(*str("b")), 1);
  EXPECT_EQ(a->indexOfValue(*str("c")), -1);
  // The array goes from [a, b] to [a, 7], and removing index 0 moves the 7 down to index 0.
  a->setValueAtIndex(1, Number::create(7));
  a->removeValueAtIndex(0);
  ASSERT_EQ(a->count(), 1);
  EXPECT_TRUE(cf::equal(a->valueAtIndex(0), Number::create(7).get()));
}

// One number with the result expected from each accessor; `isFloat` tells how it was created, not
// whether it has a fraction.
struct NumberCase {
  const char* name;
  NumberRef number;
  std::int64_t int64;
  std::int32_t int32;
  double real;
  bool isFloat;
};

class Numbers : public testing::TestWithParam<NumberCase> {};

TEST_P(Numbers, ConvertWithTruncationAndClamping) {
  const auto& c = GetParam();
  EXPECT_EQ(c.number->int64Value(), c.int64);
  EXPECT_EQ(c.number->int32Value(), c.int32);
  EXPECT_DOUBLE_EQ(c.number->doubleValue(), c.real);
  EXPECT_EQ(c.number->isFloat(), c.isFloat);
}

// Reals are cut toward zero, so -2.7 reads as -2 and not -3. Values out of range stop at the limit
// instead of wrapping: 2^40 is 1099511627776, which fits 64 bits but reads as 2147483647 in 32,
// and 1e30 reaches the maximum of both integer types.
INSTANTIATE_TEST_SUITE_P(
    All, Numbers,
    testing::Values(NumberCase{"two", Number::create(2), 2, 2, 2.0, false},
                    NumberCase{"negativeReal", Number::create(-2.7), -2, -2, -2.7, true},
                    NumberCase{"large", Number::create(std::int64_t{1} << 40),
                               std::int64_t{1} << 40, std::numeric_limits<std::int32_t>::max(),
                               1099511627776.0, false},
                    NumberCase{"hugeReal", Number::create(1e30),
                               std::numeric_limits<std::int64_t>::max(),
                               std::numeric_limits<std::int32_t>::max(), 1e30, true}),
    testing_support::CaseName{});

// NaN lies on neither side of a range, so clamping alone does not settle it, and converting it
// straight to an integer is undefined in C++. Zero is the fixed answer.
TEST(Numbers, NotANumberReadsAsZero) { EXPECT_EQ(Number::create(std::nan(""))->int64Value(), 0); }

TEST(Booleans, AreTwoSharedObjects) {
  // Comparing references compares addresses, so this holds only if both calls return one object.
  EXPECT_EQ(Boolean::create(true), Boolean::create(true));
  EXPECT_NE(Boolean::create(true), Boolean::create(false));
  EXPECT_TRUE(Boolean::create(true)->value());
}

struct FileURLCase {
  const char* name;
  const char* path;
  const char* url;
};

class FileURLs : public testing::TestWithParam<FileURLCase> {};

// Encodes the path and decodes it again; the result must match the input byte for byte.
TEST_P(FileURLs, EncodeThePathAndGiveItBack) {
  const auto& c = GetParam();
  const auto url = URL::createWithFileSystemPath(*str(c.path), false);
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->string(), c.url);
  EXPECT_TRUE(url->isFileURL());
  EXPECT_EQ(url->fileSystemPath(), c.path);
}

// The percent sign itself has to become %25, or decoding would take it for the start of an escape.
// Text outside ASCII is escaped per UTF-8 byte, so é gives the two escapes %C3%A9.
INSTANTIATE_TEST_SUITE_P(
    All, FileURLs,
    testing::Values(FileURLCase{"plain", "/tmp/a.plist", "file:///tmp/a.plist"},
                    FileURLCase{"blankAndPercent", "/a b/%", "file:///a%20b/%25"},
                    FileURLCase{"nonAscii", "/caf\xC3\xA9", "file:///caf%C3%A9"}),
    testing_support::CaseName{});

TEST(FileURLs, RelativePathsAreMadeAbsoluteAndEmptyPathsGiveNothing) {
  char cwd[4096];
  // A relative path is resolved against the working directory of the process, so the expected path
  // is built from the same source.
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const auto url = URL::createWithFileSystemPath(*str("x.plist"), false);
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->fileSystemPath(), std::string{cwd} + "/x.plist");
  EXPECT_EQ(URL::createWithFileSystemPath(*str(""), false), nullptr);
  // The explicit length of 4 keeps the NUL between a and b in the text. Such a path is refused,
  // since a system call would end it at the NUL and reach "/a" instead.
  EXPECT_EQ(URL::createWithFileSystemPath(
                *String::createWithCharacters(std::u16string_view{u"/a\0b", 4}), false),
            nullptr);
  // The second argument marks a folder: the URL gains a closing slash, which is dropped again when
  // the path is read back.
  const auto folder = URL::createWithFileSystemPath(*str("/tmp"), true);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->string(), "file:///tmp/");
  EXPECT_EQ(folder->fileSystemPath(), "/tmp");
}

// A scheme is required and may not begin with a digit, and a blank in the text is refused rather
// than escaped.
TEST(URLs, NeedAnAbsoluteSchemeAndPrintableText) {
  EXPECT_NE(URL::createWithString(*str("http://example.invalid/x")), nullptr);
  EXPECT_EQ(URL::createWithString(*str("no-scheme")), nullptr);
  EXPECT_EQ(URL::createWithString(*str("1http://x")), nullptr);
  EXPECT_EQ(URL::createWithString(*str("http://a b")), nullptr);
  const auto web = URL::createWithString(*str("http://x/"));
  EXPECT_FALSE(web->isFileURL());
  // A URL that is not a file URL has no path at all, which is told apart from an empty path.
  EXPECT_EQ(web->fileSystemPath(), std::nullopt);
}

}  // namespace
}  // namespace vezel4::cf
