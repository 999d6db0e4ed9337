// The setting grid: which cells the display offers, the mode and rate the
// batch uses for each, and the selection at start-up.
#include "controller.h"
#include <stdlib.h>
#include <string.h>

void PrepareGrid(void)
{
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c) {
            SettingGrid[r][c].CanSet = 0;
            SettingGrid[r][c].Selected = r < StandardRows ? 1 : 0;
        }
}

int BuildModeTable(void)
{
    DEVMODEA scratch;
    int count = 0;
    memset(&scratch, 0, sizeof scratch);
    scratch.dmSize = sizeof scratch;
    while (EnumDisplaySettingsA(NULL, (DWORD)count, &scratch))
        ++count;
    ModeCount = 0;
    if (count == 0)
        return 1;
    // Without the table no cell can match, so the program goes on with an
    // empty catalogue: nothing settable, nothing selected.
    ModeTable = (DEVMODEA*)calloc((size_t)count, sizeof(DEVMODEA));
    if (ModeTable == NULL)
        return 0;
    while (ModeCount < count) {
        DEVMODEA* record = &ModeTable[ModeCount];
        record->dmSize = sizeof(DEVMODEA);
        if (!EnumDisplaySettingsA(NULL, (DWORD)ModeCount, record))
            break;
        ++ModeCount;
    }
    return 1;
}

void MatchGrid(const DEVMODEA* modes, int count, int startRefresh)
{
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c) {
            GridCell* cell = &SettingGrid[r][c];
            int best = 0;
            cell->Refresh = startRefresh;
            for (int m = 0; m < count; ++m) {
                if ((int)modes[m].dmPelsWidth != RowWidth[r] ||
                    (int)modes[m].dmPelsHeight != RowHeight[r] ||
                    (int)modes[m].dmBitsPerPel != ColumnBits[c])
                    continue;
                cell->ModeIndex = m;
                cell->CanSet = 1;
                if ((int)modes[m].dmDisplayFrequency > best)
                    best = (int)modes[m].dmDisplayFrequency;
            }
            if (best < startRefresh)
                cell->Refresh = best;
        }
}

void DropUnsettableDefaults(void)
{
    for (int r = 0; r < StandardRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            if (SettingGrid[r][c].CanSet == 0)
                SettingGrid[r][c].Selected = 0;
}

void ApplySelectionWords(void)
{
    int anyDepth = 0;
    for (int c = 0; c < GridColumns; ++c)
        if (DepthWanted[c])
            anyDepth = 1;
    if (anyDepth) {
        int rows = MaxSizes ? GridRows : StandardRows;
        for (int r = 0; r < GridRows; ++r)
            for (int c = 0; c < GridColumns; ++c)
                SettingGrid[r][c].Selected = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < GridColumns; ++c)
                if (DepthWanted[c] && SettingGrid[r][c].CanSet == 1)
                    SettingGrid[r][c].Selected = 1;
    } else if (MaxSizes) {
        for (int r = 0; r < GridRows; ++r)
            for (int c = 0; c < GridColumns; ++c)
                if (SettingGrid[r][c].CanSet == 1)
                    SettingGrid[r][c].Selected = 1;
    }
}
