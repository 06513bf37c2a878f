// The conversion machine: runs the compiled routines of a conversion
// package (blocks 16000 + n inside the package's entry of block 3200 of the
// target form set's definition) on the calculation engine's formula
// machine, whose built-ins (opcodes 101-140, formlib/zfdConversionBlocks.h)
// read last year's forms, write this year's under the transfer rules and
// merge table rows.
//
// zcvConverter is one run: the package, the source form set (last year's
// return read into source forms), the target form set, the transfer state
// and a progress callback, asked before the first built-in and then before
// every hundredth (a nonzero answer stops the run with 10003).
//
// The machine checks the package's code as outside input: pushes against
// its 300 cells, pops of an empty stack, path counts against the cells
// present, name indices against their tables, routines that are missing,
// calls nested deeper than the calculation engine allows and jumps out of
// the code end the run with zbs::kCorrupt (120), never a crash. One
// conversion runs at a time: a second Convert while one runs answers
// zcv::kConversionBusy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/status.h"
#include "import/engine/zcvNameTables.h"
#include "import/engine/zcvTransfer.h"

class zcvRowMerger;
class zcvSourceForm;
class zcvSourceFormSet;
class zfdFormDefBase;
class ztfForm;
class ztfFormSet;

// Asked during a run; a nonzero answer stops it.
using zcvProgress = std::function<int()>;

class zcvConverter {
 public:
  // The package `programId` of the target definition; the source may be
  // null (nothing is read then).
  zcvConverter(zfdFormDefBase* targetDefinition, std::uint16_t programId, zcvSourceFormSet* source,
               ztfFormSet* target, const zcvTransferState& state, zcvProgress progress);
  ~zcvConverter();
  zcvConverter(const zcvConverter&) = delete;
  zcvConverter& operator=(const zcvConverter&) = delete;

  // Runs the main routine: 0, or the first failing status (10003 when the
  // callback stopped it, 213 when some lines did not fit this year's
  // tables while the rest was transferred).
  ZBS_NODISCARD zbsStatus Convert();
  // The number of built-ins the last run executed.
  std::uint32_t GetBuiltinCount() const { return m_builtins; }

  // --- for the machine's built-ins
  zfdFormDefBase* GetTargetDefinition() const { return m_definition; }
  std::uint16_t GetProgramId() const { return m_programId; }
  zcvSourceFormSet* GetSource() const { return m_source; }
  ztfFormSet* GetTarget() const { return m_target; }
  const zcvTransferState& GetState() const { return m_state; }
  const zcvNameTables& GetTargetNames() const { return m_targetNames; }
  const zcvNameTables& GetSourceNames() const { return m_sourceNames; }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool on) {
    m_enabled = on;
    m_state.enabled = on;
  }
  std::uint16_t GetProgramFlag() const { return m_programFlag; }
  void SetProgramFlag() { m_programFlag = 1; }
  zcvSourceForm* GetReadForm() const { return m_readForm; }
  ztfForm* GetWriteForm() const { return m_writeForm; }
  const zfdNameTableEntry* GetWriteEntry() const { return m_writeEntry; }
  void Select(zcvSourceForm* read, ztfForm* write, const zfdNameTableEntry* writeEntry) {
    m_readForm = read;
    m_writeForm = write;
    m_writeEntry = writeEntry;
  }
  std::unique_ptr<zcvRowMerger>& Merger() { return m_merger; }
  const zcvProgress& GetProgress() const { return m_progress; }
  void CountBuiltin() { ++m_builtins; }
  void NoteLost() { m_lost = true; }

  // The converter whose Convert runs, or null.
  static zcvConverter* GetCurrent();

 private:
  zfdFormDefBase* m_definition;
  std::uint16_t m_programId;
  zcvSourceFormSet* m_source;
  ztfFormSet* m_target;
  zcvTransferState m_state;
  zcvProgress m_progress;
  zcvNameTables m_targetNames;
  zcvNameTables m_sourceNames;
  bool m_enabled = true;
  std::uint16_t m_programFlag = 0;
  zcvSourceForm* m_readForm = nullptr;
  ztfForm* m_writeForm = nullptr;
  const zfdNameTableEntry* m_writeEntry = nullptr;
  std::unique_ptr<zcvRowMerger> m_merger;
  std::uint32_t m_builtins = 0;
  bool m_lost = false;
};
