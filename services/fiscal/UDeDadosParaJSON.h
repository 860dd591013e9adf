// Unit UDeDadosParaJSON: the field mappings of the bank-slip API. For each
// JSON field of the API it names the dataset column that supplies the value
// and the JSON type the value is written in. At library load the unit builds
// five lists of mapping entries, at unload it frees them; nothing else in the
// libraries reads the lists or converts anything with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rtl/string_list.h"

namespace UDeDadosParaJSON {

// The JSON type of a field (one byte, values in this order).
enum class TJSONTipoCampo : std::uint8_t {
  tpString,
  tpNumeric,
  tpInteger,
  tpBoolean,
  tpDate,
  tpDateTime,
  tpMoney,
};

// One mapping entry, attached to its key in one of the lists.
class TDeDadosParaJSON {
 public:
  TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI,
                   TJSONTipoCampo ATipoDoCampoJSon);
  ~TDeDadosParaJSON();
  TDeDadosParaJSON(const TDeDadosParaJSON&) = delete;
  TDeDadosParaJSON& operator=(const TDeDadosParaJSON&) = delete;

  const std::string& NomeColunaDataSet() const { return FNomeColunaDataSet; }
  void SetNomeColunaDataSet(std::string value) { FNomeColunaDataSet = std::move(value); }
  const std::string& NomeColunaAPI() const { return FNomeColunaAPI; }
  void SetNomeColunaAPI(std::string value) { FNomeColunaAPI = std::move(value); }
  TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
  void SetTipoDoCampoJSON(TJSONTipoCampo value) { FTipoDoCampoJSON = value; }

  // Entries alive in this module: every entry the lists attach is freed once
  // at unload, which the count shows.
  static int LiveCount();

 private:
  std::string FNomeColunaDataSet;
  std::string FNomeColunaAPI;
  TJSONTipoCampo FTipoDoCampoJSON;
};

// The five lists: each line a key, each line's object its TDeDadosParaJSON
// (the list does not own it). Empty before the unit's initialization and
// after its finalization.
extern std::unique_ptr<rtl::TStringList> CamposTitulo;
extern std::unique_ptr<rtl::TStringList> CamposImpressao;
extern std::unique_ptr<rtl::TStringList> CamposCedente;
extern std::unique_ptr<rtl::TStringList> CamposConta;
extern std::unique_ptr<rtl::TStringList> CamposConvenio;

// The attached entry of line `index` of `list`.
TDeDadosParaJSON& Entrada(const rtl::TStringList& list, int index);

// Builds the five lists in order, each created just before its entries are
// added. Does nothing while the lists exist.
void Initialization();
// Frees each list's entries, empties its variable and frees the list, in the
// order the lists were built; an empty variable is passed over.
void Finalization();

}  // namespace UDeDadosParaJSON
