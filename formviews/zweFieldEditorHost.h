// The form editor as its field editors and the table handler see it: the
// form window it works for, the factory that made them, the renderer that
// draws the form, the locator of the current field, the table handler and
// its current table's scroll bar, the open editor, and the two things they
// ask of it. The form editor (zweFormEditor.h) implements it, so that the
// editors and the table handler sit below it and only it and the factory
// know them all.
#pragma once

#include "platform/wincore/wincore.h"

class zweDLTHandler;
class zweEditorHost;
class zweFieldEditor;
class zweFieldEditorFactory;
class zweFormRenderer;
class ztfFieldLocator;

class zweFieldEditorHost {
 public:
  // The form window (null without one), the factory of its editors and
  // the renderer of its form.
  virtual zweEditorHost* GetView() const = 0;
  virtual zweFieldEditorFactory* GetFactory() const = 0;
  virtual zweFormRenderer* GetRenderer() const = 0;
  // The locator of the form and of its current field.
  virtual ztfFieldLocator& GetLocator() = 0;
  // The form window's table handler, or null.
  virtual zweDLTHandler* GetTableHandler() const = 0;
  // The scroll bar of the table the current field lies in; null outside
  // tables and before the table has one.
  virtual HWND GetTableScrollBar() const = 0;
  // The editor open over the current field, or null.
  virtual zweFieldEditor* GetOpenEditor() const = 0;
  // Commits the open editor: 1 when nothing was to commit or the commit
  // worked; entry errors are shown only with report.
  virtual int EndEdit(bool report) = 0;
  // Passes a click on to the open editor.
  virtual void ClickOpenEditor() = 0;

 protected:
  zweFieldEditorHost() = default;
  zweFieldEditorHost(const zweFieldEditorHost&) = default;
  zweFieldEditorHost& operator=(const zweFieldEditorHost&) = default;
  ~zweFieldEditorHost() = default;
};
