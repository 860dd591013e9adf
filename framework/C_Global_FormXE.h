// Unit C_Global_FormXE: TCF_Global_FormXE, the second generation's root
// base form: the toolbar frame, the Enter key that moves on to the next
// control (memos included; in a data grid the next column), and the two
// helpers that mark, in a cached-update query's after-open step, which
// columns its generated statements find the row by and which they write.
#pragma once

#include <string>
#include <vector>

#include "db/dataset.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"

class TCF_Global_FormXE : public vcl::TForm {
 public:
  TCF_Global_FormXE();
  const char* ClassName() const override { return "TCF_Global_FormXE"; }

  // Enter: consumed, the focus to the next control in tab order (memos
  // included); in a data grid the selected column moves one to the right,
  // from the last back to the first.
  virtual void FormKeyPress(vcl::TObject* Sender, char32_t& Key);
  // For each name in order: the field's provider flags := Flags and
  // Required := false. A name the dataset lacks raises the field-not-found
  // error; the names before it keep their new settings.
  void SetFlagField(db::TDataSet& DataSet, const std::vector<std::string>& Field,
                    db::TProviderFlags Flags);
  // Every field named exactly (case matters) as one of Keys gets the flags
  // pfInUpdate, pfInWhere and pfInKey; every other field loses pfInWhere.
  void SetFlagKey(db::TDataSet& DataSet, const std::vector<std::string>& Keys);

  vcl::TPanel* Panel_ToolBar;
  vcl::TPanel* Panel_TopToolBar;
  vcl::TToolBar* ToolBar1;
  vcl::TBevel* Bevel_Panel;
  vcl::TPanel* Template_Separator1;
  vcl::TPanel* Panel_Separator_1;
};
