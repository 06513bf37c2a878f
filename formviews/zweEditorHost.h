// What the field editors, the table handler and the field commands of a form
// window see of the window they work in: its window, return, form and
// current field, its editing mode, and the field moves they ask for. The
// form view implements it, so that the editors sit below the view and the
// view alone knows its editors.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "platform/afx/afxWnd.h"

class zafDocument;
class zweFieldEditorHost;
class ztfForm;

// Private messages of form windows.
inline constexpr UINT kZweMsgFieldKey = 0x84F;       // wParam: a key a field window got first
inline constexpr UINT kZweMsgShowEditor = 0x850;     // show and focus the open editor
inline constexpr UINT kZweMsgSelectField = 0x853;    // wParam field, lParam row
inline constexpr UINT kZweMsgFormActivated = 0x854;  // another form window became active
inline constexpr UINT kZweMsgLeaveForm = 0x855;      // to the host dialog: Tab ran off the form
inline constexpr UINT kZweMsgRetitle = 0x856;        // take the title again
inline constexpr UINT kZweMsgFirstFieldWay = 0x857;  // to the host dialog: which way to start
inline constexpr UINT kZweMsgEscape = 0x858;         // to the host: Escape in a form window
inline constexpr UINT kZweMsgEndEdit = 0x85F;        // commit without reporting errors

class zweEditorHost {
 public:
  // The form window's own window, its owner (the return's document) and the
  // form it shows.
  virtual HWND GetHostWindow() const = 0;
  virtual zafDocument* GetHostDocument() const = 0;
  virtual ztfForm* GetHostForm() const = 0;
  virtual void GetCurrentField(std::uint16_t* field, std::uint16_t* row) const = 0;
  // 0 blank, 1 field picking, 2 editing.
  virtual int GetEditingMode() const = 0;
  ZBS_NODISCARD virtual zbsStatus SetEditingMode(int mode) = 0;
  virtual bool IsBackToEditOnClick() const = 0;
  // Its form editor, as the field editors see it.
  virtual zweFieldEditorHost* GetFormEditor() const = 0;
  ZBS_NODISCARD virtual zbsStatus SelectFieldAt(std::uint16_t field, std::uint16_t row, bool scroll,
                                                bool tracking) = 0;
  ZBS_NODISCARD virtual zbsStatus FindFirstField(std::uint16_t* field, std::uint16_t* row, bool backwards) = 0;
  ZBS_NODISCARD virtual zbsStatus FindNextField(std::uint16_t* outField, std::uint16_t* outRow, std::uint16_t field,
                                                std::uint16_t row, bool backwards, bool* found, bool* wrapped) = 0;

 protected:
  zweEditorHost() = default;
  zweEditorHost(const zweEditorHost&) = default;
  zweEditorHost& operator=(const zweEditorHost&) = default;
  ~zweEditorHost() = default;
};
