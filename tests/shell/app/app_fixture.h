// Shared pieces of the application-level tests: an application object of
// the product level without documents, and a return over the default form
// library with the product module's texts, a calculation queue and the
// program's entry table installed as they are in the program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsResourceModule.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztpEntryTable.h"
#include "tests/support/library_return.h"
#include "tests/support/product_texts.h"
#include "tests/support/tempdir.h"

// A fresh configuration directory (where the program INI lives) for the
// length of a test; dir is its parent, which the tests may also use.
class ConfigDir {
 public:
  ConfigDir() { std::filesystem::create_directories(dir / "calvarin"); }
  ConfigDir(const ConfigDir&) = delete;
  ConfigDir& operator=(const ConfigDir&) = delete;

 private:
  testsupport::TempDir m_temp;

 public:
  const std::filesystem::path dir{m_temp.path()};

 private:
  testsupport::ScopedEnv m_env{"XDG_CONFIG_HOME", m_temp.path().c_str()};
};

class TestApp : public ztpApp {
 public:
  zafDocument* CreateNewDocument(zbsStatus* status, const char*, void*) override {
    *status = zaf::kNotBuilt;
    return nullptr;
  }
  zafDocument* OpenDocument(zbsStatus* status, const char*, void*) override {
    *status = zaf::kNotBuilt;
    return nullptr;
  }
};

// The product module's texts for the length of a test.
class ProductTexts : public testsupport::ProductTexts {
 public:
  ProductTexts() : testsupport::ProductTexts(CALVARIN_BUILD_DIR "/resources/product.res") {}
};

class DefaultLibraryTest : public LibraryReturnTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_NO_FATAL_FAILURE(OpenReturn(DEFAULT_LIBRARY, "shellapp"));
    zbsStatus st = 0;
    queue = std::make_unique<zCalcQueue>(&st, engine.get());
    ASSERT_EQ(st, 0);
    queue->SetDiagnostics(&table);
    engine->SetErrorCounter(&table);
    ASSERT_EQ(queue->Listen(engine.get()), 0);
  }
  void TearDown() override {
    queue.reset();
    engine->SetErrorCounter(nullptr);
    LibraryReturnTest::TearDown();
  }

  ztfForm* Form(const char* name, std::uint16_t copy = 0) {
    zbsStatus st = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8(name), copy, 0));
    EXPECT_EQ(st, 0) << name;
    return form;
  }
  std::uint16_t Field(ztfForm* form, const char* name) {
    zbsStatus st = 0;
    return form->FindFieldNumber(zbsId8(name), &st);
  }
  // A number, or a text for the text-like field types.
  void Store(ztfForm* form, const char* field, const std::string& value, std::uint16_t row = 0) {
    const std::uint16_t number = Field(form, field);
    ASSERT_NE(number, 0) << field;
    zbsStatus st = 0;
    const std::uint8_t type = form->GetFieldType(&st, number);
    zfdValueCell* cell = AllocValueCell();
    if (type == zfd::kTypeText || type == zfd::kTypeSsn || type == zfd::kTypeEin) {
      cell->Zero();
      ASSERT_EQ(cell->SetText(type, value.c_str(), 0, zfd::kDefaultHeap), 0);
    } else {
      cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(std::stoi(value)), 0);
    }
    ASSERT_EQ(form->StoreValue(number, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0) << field;
  }
  bool Marked(ztfForm* form, const char* field, std::uint16_t row = 0) {
    zbsStatus st = 0;
    const ztfField* entry = form->GetField(&st, Field(form, field), row, false);
    return entry != nullptr && (entry->GetValue().GetFlags() & zfd::kFlagError) != 0;
  }
  void Drain() {
    for (int n = 0; queue->CountPending(nullptr) != 0 && n < 100000; ++n) {
      ztfFormBase* done = nullptr;
      ASSERT_EQ(queue->Calculate(&done, 0, 0), 0);
    }
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (std::uint16_t i = 0; i < table.GetCount(); ++i) {
      std::string text;
      EXPECT_EQ(table.GetText(&text, i, true), 0);
      texts.push_back(text);
    }
    return texts;
  }

  ProductTexts texts;
  ztpEntryTable table;
  std::unique_ptr<zCalcQueue> queue;
};
