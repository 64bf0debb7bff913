// Bounded arrays and the fatal diagnostics.
#include <gtest/gtest.h>

#include "common/Array.h"
#include "common/Fatal.h"

using common::Array;
using common::FatalIf;

TEST(Array, DefaultBoundsAndNestedDefault)
{
    // A default array holds one element, index 0, since both bounds are inclusive, and that
    // element starts at zero.
    Array<int> a;
    EXPECT_EQ(a.lowBound(), 0);
    EXPECT_EQ(a.upBound(), 0);
    EXPECT_EQ(a[0], 0);

    Array<Array<int>> nested;
    EXPECT_EQ(nested.lowBound(), 0);
    EXPECT_EQ(nested.upBound(), 0);
    // Elements of a nested array get their own default range, 1 to 12, not the 0 to 0 of a plain
    // default array.
    EXPECT_EQ(nested[0].lowBound(), 1);
    EXPECT_EQ(nested[0].upBound(), 12);
}

TEST(Array, SetBoundsKeepsSharedIndices)
{
    Array<int> a;
    // The upper bound comes first: this is 0 to 10.
    a.SetBounds(10, 0);
    for (int i = 0; i <= 10; ++i) a[i] = 100 + i;
    a.SetBounds(20, 5);
    EXPECT_EQ(a.lowBound(), 5);
    EXPECT_EQ(a.upBound(), 20);
    for (int i = 5; i <= 10; ++i) EXPECT_EQ(a[i], 100 + i);

    a.SetBounds(5, 5);   // one element is valid
    EXPECT_EQ(a[5], 105);
}

TEST(Array, CopiesAreDeepAndSelfAssignmentKeepsContents)
{
    Array<Array<int>> lists;
    lists.SetBounds(3, 1);
    // Index 7 needs no SetBounds on the inner array because its default range already covers it.
    lists[2][7] = 42;
    Array<Array<int>> copy(lists);
    lists[2][7] = 0;
    EXPECT_EQ(copy[2][7], 42);
    EXPECT_EQ(copy[3].upBound(), 12);

    Array<double> d;
    d.SetBounds(2, 0);
    d[1] = 2.5;
    Array<double>& alias = d;
    d = alias;
    EXPECT_EQ(d[1], 2.5);
}

using ArrayDeathTest = ::testing::Test;

TEST(ArrayDeathTest, BadBoundsAndBadIndexEndTheProcess)
{
    Array<int> a;
    // The death test runs the statement in a child process, so the exit leaves this one running.
    // Upper 4 under lower 5 would be an empty range, which is refused.
    EXPECT_EXIT(a.SetBounds(4, 5), ::testing::ExitedWithCode(1),
                "^\\*\\*\\*Error: Bad bounds in SetBounds SetBounds\\(up,low\n$");
    EXPECT_EXIT(a.SetBounds(0, 1), ::testing::ExitedWithCode(1), "Bad bounds in SetBounds");

    a.SetBounds(7, 2);
    // 8 and 1 lie just outside 2 to 7; the message prints the upper bound first.
    EXPECT_EXIT(a[8], ::testing::ExitedWithCode(1),
                "^\\*\\*\\*Error: indice ilegal  = \\[8\\] Rango=7 ,2\n$");
    EXPECT_EXIT(a[1], ::testing::ExitedWithCode(1), "indice ilegal  = \\[1\\] Rango=7 ,2");
}

TEST(ArrayDeathTest, FatalIfJoinsTheTwoTexts)
{
    // A false condition must return, or the test process would end here.
    FatalIf(false, "never", "shown");
    EXPECT_EXIT(FatalIf(true, "en LeerTabla al abrir el archivo", "TabPot.dat"),
                ::testing::ExitedWithCode(1),
                "^\\*\\*\\*Error: en LeerTabla al abrir el archivoTabPot.dat\n$");
}
