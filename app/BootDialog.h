// The start-up drawing-mode dialog: Direct3D or DirectDraw, and whether to ask again; the choice
// is kept in user_data\Boot.dat.
#pragma once
#include <cstdint>

#include "app/Dlg.h"
#include "records/DataRecord.h"

constexpr int BOOT_DRAW_DIRECT3D = 1;
constexpr int BOOT_DRAW_DIRECTDRAW = 0;

// user_data\Boot.dat: two int32 in the plain record layout.
class cBootSettings : public cDataRecord {
public:
    cBootSettings();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override { return LoadPlain(fp); }
    int Save(FILE* fp) override { return SavePlain(fp); }
    int LoadPlain(FILE* fp) { return cDataRecord::Load(fp); }
    int SavePlain(FILE* fp) { return cDataRecord::Save(fp); }
    void Reset();

    int32_t m_nDrawMode = BOOT_DRAW_DIRECT3D;
    int32_t m_bNoAsk = 0;
};
extern cBootSettings g_BootSettings;

class cBootDialog : public cDlg {
public:
    cBootDialog(int resourceId, cWnd* owner, int unused, cWndGroup* group);
    ~cBootDialog() override;
    platform::LRESULT WndProc(HWND hWnd, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override;
    int OnInitDialog(platform::WPARAM wParam, platform::LPARAM lParam) override;
    int OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;

    CheckedVector<cDlgRadioButton> m_vRadio;
    CheckedVector<cDlgCheckBox> m_vCheck;
    CheckedVector<cDlgStatic> m_vStatic;
    int m_bCreated = 0;
};

// The start-up step: loads Boot.dat, asks unless told not to, and sets Direct3D from the choice.
// False when the user cancelled: start-up ends.
bool RunBootDialogStep();
