#include <windows.h>
#include <gtest/gtest.h>

namespace {

struct PairCase {
    RECT a, b;
    BOOL intersects;
    RECT intersection;
    RECT union_;
};

TEST(Rects, IntersectAndUnion)
{
    const PairCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},   // touching edges share nothing
        {{0, 0, 10, 10}, {2, 2, 4, 4}, TRUE, {2, 2, 4, 4}, {0, 0, 10, 10}},
        {{0, 0, 0, 0}, {2, 2, 4, 4}, FALSE, {0, 0, 0, 0}, {2, 2, 4, 4}},          // empty adds nothing
        {{5, 5, 1, 1}, {0, 0, 3, 3}, FALSE, {0, 0, 0, 0}, {0, 0, 3, 3}},          // inverted is empty
        {{-5, -5, 5, 5}, {-10, 0, 0, 10}, TRUE, {-5, 0, 0, 5}, {-10, -5, 5, 10}},
    };
    for (const PairCase& c : cases) {
        RECT r{99, 99, 99, 99};
        EXPECT_EQ(IntersectRect(&r, &c.a, &c.b), c.intersects);
        EXPECT_TRUE(EqualRect(&r, &c.intersection)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        RECT u;
        UnionRect(&u, &c.a, &c.b);
        EXPECT_TRUE(EqualRect(&u, &c.union_)) << u.left << "," << u.top << "," << u.right << "," << u.bottom;
    }
}

TEST(Rects, PointsAndEmptiness)
{
    RECT r;
    SetRect(&r, 10, 20, 30, 40);
    EXPECT_TRUE(PtInRect(&r, POINT{10, 20}));
    EXPECT_FALSE(PtInRect(&r, POINT{30, 20}));  // right edge is outside
    EXPECT_FALSE(PtInRect(&r, POINT{10, 40}));  // so is the bottom
    EXPECT_TRUE(PtInRect(&r, POINT{29, 39}));
    EXPECT_FALSE(IsRectEmpty(&r));
    RECT flat{0, 0, 10, 0};
    EXPECT_TRUE(IsRectEmpty(&flat));
    OffsetRect(&r, -10, 5);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 45);
    InflateRect(&r, 2, -3);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.right, 22);
    EXPECT_EQ(r.top, 28);
    EXPECT_EQ(r.bottom, 42);
    RECT copy;
    CopyRect(&copy, &r);
    EXPECT_TRUE(EqualRect(&copy, &r));
    SetRectEmpty(&copy);
    EXPECT_TRUE(IsRectEmpty(&copy));
}

}  // namespace
