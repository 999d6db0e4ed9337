// Objects and DCs: stock objects and defaults, selection returning what was
// selected, deletion rules, stale handles, and pools that recycle.
#include "canvas.h"
#include <gtest/gtest.h>
#include <vector>

using gdi_test::Canvas;

// A TRUE from DeleteObject on a stock object doesn't mean it is gone, so the test goes on to fetch
// the handle again and then to draw with it.
TEST(ObjectsTest, StockObjectsAreDistinctAndUndeletable)
{
    const int ids[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                       WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_PALETTE};
    for (int a : ids) {
        ASSERT_NE(GetStockObject(a), nullptr) << a;
        for (int b : ids) {
            if (a != b) {
                EXPECT_NE(GetStockObject(a), GetStockObject(b)) << a << " " << b;
            }
        }
        EXPECT_TRUE(DeleteObject(GetStockObject(a)));
        EXPECT_NE(GetStockObject(a), nullptr);
    }
    // A new canvas has the stock black pen and white brush selected. Rectangle over 3 by 3 puts
    // the outline on the border pixels, so (1,1) is the one pixel the brush paints.
    Canvas c(3, 3, 32);
    Rectangle(c.dc(), 0, 0, 3, 3);
    EXPECT_EQ(GetPixel(c.dc(), 1, 1), RGB(255, 255, 255));  // the brush survived its "deletion"
}

// The checks form a chain: each SelectObject result is the object an earlier step left selected,
// so reordering the calls changes the expected values.
TEST(ObjectsTest, SelectReturnsThePreviousObjectAndDefaults)
{
    Canvas c(2, 2, 16);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    EXPECT_EQ(SelectObject(c.dc(), pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(c.dc(), brush), GetStockObject(WHITE_BRUSH));
    // Putting the stock pen and brush back also releases the created ones, without which the two
    // DeleteObject calls at the end would fail.
    EXPECT_EQ(SelectObject(c.dc(), GetStockObject(BLACK_PEN)), pen);
    EXPECT_EQ(SelectObject(c.dc(), GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_EQ(SelectPalette(c.dc(), HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(SelectObject(c.dc(), GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetTextColor(c.dc()), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(c.dc()), RGB(255, 255, 255));
    // These setters return the value they replace, so one call checks the default and changes it.
    EXPECT_EQ(SetBkMode(c.dc(), TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetTextColor(c.dc(), PALETTEINDEX(4)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkColor(c.dc(), PALETTEINDEX(15)), RGB(255, 255, 255));
    // The colour comes back in its PALETTEINDEX form, not resolved to an RGB value.
    EXPECT_EQ(GetTextColor(c.dc()), PALETTEINDEX(4));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST(ObjectsTest, SelectedObjectsCannotBeDeletedAndDeletedHandlesAreStale)
{
    Canvas c(2, 2, 32);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    // The previous brush has to be kept, since selecting it back is what makes the new one
    // deletable.
    HGDIOBJ old = SelectObject(c.dc(), brush);
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(c.bitmap()));  // the canvas has it selected
    SelectObject(c.dc(), old);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(SelectObject(c.dc(), brush), nullptr);
    // The slot is reused with a new generation: the old handle stays dead.
    HBRUSH again = CreateSolidBrush(RGB(0, 255, 0));
    // If the two handles were equal, the stale one would select the green brush and the next check
    // would fail.
    EXPECT_NE(again, brush);
    EXPECT_EQ(SelectObject(c.dc(), brush), nullptr);
    EXPECT_TRUE(DeleteObject(again));
}

// A pen or brush selected into two DCs stays undeletable until the last of
// them selects something else in its place, whatever replaced it.
TEST(ObjectsTest, APenOrBrushInTwoDcsIsFreeOnlyWhenBothLetGo)
{
    Canvas a(2, 2, 32), b(2, 2, 32);
    for (const bool pen : {true, false}) {
        SCOPED_TRACE(pen ? "pen" : "brush");
        // Pens and brushes have different handle types, so both arms are cast to HGDIOBJ and one
        // body can test either kind.
        HGDIOBJ shared = pen ? HGDIOBJ(CreatePen(PS_SOLID, 0, RGB(1, 2, 3))) : HGDIOBJ(CreateSolidBrush(RGB(1, 2, 3)));
        HGDIOBJ other = pen ? HGDIOBJ(CreatePen(PS_SOLID, 0, RGB(4, 5, 6))) : HGDIOBJ(CreateSolidBrush(RGB(4, 5, 6)));
        HGDIOBJ old_a = SelectObject(a.dc(), shared);
        HGDIOBJ old_b = SelectObject(b.dc(), shared);
        // If this counted as another use, the single deselection from b further down would leave
        // the object undeletable.
        EXPECT_EQ(SelectObject(b.dc(), shared), shared) << "selecting it again counts nothing";
        // Two DCs hold the shared object before this call and one after it. None is left once b
        // takes old_b back, and only then does its deletion succeed.
        EXPECT_EQ(SelectObject(a.dc(), other), shared);
        EXPECT_FALSE(DeleteObject(shared)) << "b still has it";
        EXPECT_FALSE(DeleteObject(other)) << "a has it now";
        EXPECT_EQ(SelectObject(b.dc(), old_b), shared);
        EXPECT_TRUE(DeleteObject(shared));
        EXPECT_EQ(SelectObject(a.dc(), old_a), other);
        EXPECT_TRUE(DeleteObject(other));
    }
}

TEST(ObjectsTest, ABitmapIsSelectedIntoOneDcAtATime)
{
    HDC screen_like = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen_like, 4, 4);
    HDC a = CreateCompatibleDC(screen_like), b = CreateCompatibleDC(screen_like);
    HGDIOBJ old_a = SelectObject(a, bitmap);
    // A new memory DC already has a bitmap selected, so a null result can only mean refusal.
    EXPECT_NE(old_a, nullptr);
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);
    SelectObject(a, old_a);
    // The bitmap that b held before is not kept, so DeleteDC is the only release for the shared
    // one here.
    EXPECT_NE(SelectObject(b, bitmap), nullptr);
    DeleteDC(b);  // deleting the DC lets the bitmap go
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(a);
    DeleteDC(screen_like);
}

TEST(ObjectsTest, ManyCreateSelectDeleteCyclesReuseSlots)
{
    Canvas c(2, 2, 32);
    // Each round makes and deletes one brush and one pen, 400,000 objects in all with at most one
    // of them alive at a time. A pool that failed to take slots back would have to hold them all.
    for (int i = 0; i < 200000; ++i) {
        // RGB keeps the low byte of i, so the red value runs from 0 to 255 and starts over at i =
        // 256.
        HBRUSH brush = CreateSolidBrush(RGB(i, 0, 0));
        ASSERT_NE(brush, nullptr) << i;
        HGDIOBJ old = SelectObject(c.dc(), brush);
        Rectangle(c.dc(), 0, 0, 2, 2);
        SelectObject(c.dc(), old);
        ASSERT_TRUE(DeleteObject(brush));
        HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, i, 0));
        ASSERT_NE(pen, nullptr) << i;
        ASSERT_TRUE(DeleteObject(pen));
    }
}

// A DC made in the slot of one deleted after its attributes changed starts
// with the defaults, as does a DC in a slot never used before; the old
// handle stays refused.
TEST(ObjectsTest, ADcInAReusedSlotStartsWithTheDefaults)
{
    HDC first = CreateCompatibleDC(nullptr);
    ASSERT_NE(first, nullptr);
    // Every attribute gets a value other than its default, so anything left in the slot would show
    // in the checks below.
    SetTextColor(first, RGB(1, 2, 3));
    SetBkColor(first, RGB(4, 5, 6));
    SetBkMode(first, TRANSPARENT);
    MoveToEx(first, 7, 8, nullptr);
    ASSERT_TRUE(DeleteDC(first));
    std::vector<HDC> made;
    // All three DCs are alive together, so at least two sit outside the deleted one's slot. The
    // test doesn't assume which of them, if any, reuses it.
    for (int i = 0; i < 3; ++i) made.push_back(CreateCompatibleDC(nullptr));
    for (HDC dc : made) {
        ASSERT_NE(dc, nullptr);
        EXPECT_NE(dc, first);
        EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
        EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
        EXPECT_EQ(SetBkMode(dc, OPAQUE), OPAQUE);
        // Starting from 1,1 makes a call that never writes the old position fail the zero checks.
        POINT p{1, 1};
        MoveToEx(dc, 0, 0, &p);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
    }
    // This runs while the new DCs are still alive, so the old handle must not reach one that now
    // occupies its slot.
    EXPECT_EQ(GetTextColor(first), CLR_INVALID);
    for (HDC dc : made) EXPECT_TRUE(DeleteDC(dc));
}

TEST(ObjectsTest, DeviceCapsFollowTheDcsFormat)
{
    for (int bits : gdi_test::kAllBits) {
        Canvas c(2, 2, bits);
        EXPECT_EQ(GetDeviceCaps(c.dc(), BITSPIXEL), bits);
        EXPECT_EQ(GetDeviceCaps(c.dc(), PLANES), 1);
        // The palette flag, palette size and colour count change together: 8 bits gives a palette
        // of 256 entries and 20 colours, other depths give no palette and -1.
        EXPECT_EQ((GetDeviceCaps(c.dc(), RASTERCAPS) & RC_PALETTE) != 0, bits == 8);
        EXPECT_EQ(GetDeviceCaps(c.dc(), SIZEPALETTE), bits == 8 ? 256 : 0);
        EXPECT_EQ(GetDeviceCaps(c.dc(), NUMCOLORS), bits == 8 ? 20 : -1);
        EXPECT_EQ(GetDeviceCaps(c.dc(), LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(c.dc(), LOGPIXELSY), 96);
        EXPECT_GT(GetDeviceCaps(c.dc(), HORZRES), 0);
        EXPECT_GT(GetDeviceCaps(c.dc(), VREFRESH), 0);
        // A bitmap made compatible with this DC has its format.
        HBITMAP compatible = CreateCompatibleBitmap(c.dc(), 3, 3);
        // The depth is read through a DC, so the bitmap goes into a second one and the canvas
        // keeps its own selected.
        HDC dc = CreateCompatibleDC(c.dc());
        HGDIOBJ old = SelectObject(dc, compatible);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), bits);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(compatible);
    }
}

// A null DC is no DC, whether the pool's first slot was never used or has
// been freed: the drawing calls refuse it.
TEST(ObjectsTest, ANullDcIsRefused)
{
    auto refused = [](const char* when) {
        // The pixel calls report refusal as CLR_INVALID and the others as FALSE. The coordinates
        // are small and ordinary, leaving the null DC as the reason for refusal.
        EXPECT_EQ(SetPixel(nullptr, 0, 0, RGB(1, 2, 3)), CLR_INVALID) << when;
        EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID) << when;
        EXPECT_FALSE(MoveToEx(nullptr, 1, 1, nullptr)) << when;
        EXPECT_FALSE(LineTo(nullptr, 5, 5)) << when;
        EXPECT_FALSE(Rectangle(nullptr, 0, 0, 4, 4)) << when;
    };
    refused("before any DC");
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    DeleteDC(dc);
    refused("after a DC was deleted");
}
