/*
 * Writes notifications and their attachments to the outbox tables through two queries prepared
 * once in the form's constructor. For each notification, notificar takes an id from the sequence,
 * selects the attachments meant for the entity, fills in the tags of message and subject, and runs
 * the insert block before the attachment inserts that refer to its id. Failed inserts are shown in
 * a message box and the loop continues. The file-size helpers at the end stand apart from this
 * path.
 */
#include "U_NotifyXE.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "U_Global_Library.h"
#include "U_NAVIR7.h"
#include "rtl/exceptions.h"
#include "rtl/numbers.h"
#include "vcl/dialogs.h"

namespace {

// The bytes of the file, or the class library's error for a file that
// cannot be opened.
std::string ConteudoArquivo(const std::string& caminho) {
  // Binary mode keeps the bytes as they are on disk; text mode on Windows would translate line
  // breaks and damage the attachment.
  std::ifstream in(caminho, std::ios::binary);
  if (!in) {
    throw rtl::Exception("Cannot open file \"" + caminho + "\". " + std::strerror(errno));
  }
  // The whole file is held in memory, because the blob param takes its content as one string.
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Null and empty both count as 0, so an unset process or company code is written as 0 and an unset
// entity id compares equal to 0.
double Numero(const rtl::Variant& v) { return v.IsNullOrEmpty() ? 0.0 : v.AsDouble(); }

void Erro(const char* prefixo, const std::exception& e) {
  vcl::MessageDlg(prefixo + std::string(e.what()), vcl::TMsgDlgType::mtError,
                  {vcl::TMsgDlgBtn::mbOK});
}

}  // namespace

bool TEntidade::adicionarTag(std::unique_ptr<TTag> tag) {
  if (!ListaTags) ListaTags = std::make_unique<TListaObjetos<TTag>>();
  // The name is copied out before the call: once tag is moved from it is empty, and the order in
  // which arguments are evaluated is not fixed.
  std::string nome = rtl::VarToStr(tag->variavel);
  ListaTags->Add(std::move(nome), std::move(tag));
  return false;
}

bool TEntidade::adicionarTag(const rtl::Variant& variavel, const rtl::Variant& valor) {
  auto tag = std::make_unique<TTag>();
  tag->variavel = variavel;
  tag->valor = valor;
  return adicionarTag(std::move(tag));
}

// entidade_criada_ keeps the first entity alive for the life of the notification even after a
// caller points Entidade at another one, so Entidade must not be deleted through this class.
TNotificacoes::TNotificacoes() : entidade_criada_(std::make_unique<TEntidade>()) {
  Entidade = entidade_criada_.get();
}

TNotificacoes::~TNotificacoes() = default;

TF_NotifyXE::TF_NotifyXE()
    : qryInserirNotificacoes(std::make_unique<db::TFDQuery>()),
      qryInserirAnexoNotificacao(std::make_unique<db::TFDQuery>()) {
  // Both queries keep this raw pointer, so the connection has to outlive their use, and the form
  // can be created only while Global_Library exists.
  db::TFDConnection* conexao = GlobalLibrary().DBXConnection.get();
  qryInserirNotificacoes->SetName("qryInserirNotificacoes");
  qryInserirNotificacoes->SetConnection(conexao);
  // The insert and its commit travel as one block, so a written row stays even if an attachment
  // fails later. The commit ends the whole transaction of the session, so changes a caller left
  // pending on this connection are committed with it.
  for (const char* linha : {"begin",
                            "  insert into navir.notificacao",
                            "    (id_notificacao,",
                            "     id_processo_notificacao,",
                            "     data_criacao,",
                            "     usuario_criacao,",
                            "     tipo,",
                            "     remetente,",
                            "     destinatario,",
                            "     assunto,",
                            "     mensagem,",
                            "     enviado,",
                            "     tabela,",
                            "     chave,",
                            "     codigo_empresa)",
                            "  values",
                            "    (:id_notificacao,",
                            "     :id_processo_notificacao,",
                            "     trunc(sysdate),",
                            "     trim(user),",
                            "     :tipo,",
                            "     :remetente,",
                            "     :destinatario,",
                            "     :assunto,",
                            "     :mensagem,",
                            "     0,",
                            "     :tabela,",
                            "     :chave,",
                            "     :codigo_empresa);",
                            "  commit;",
                            "end;"}) {
    qryInserirNotificacoes->SQL().Add(linha);
  }
  qryInserirAnexoNotificacao->SetName("qryInserirAnexoNotificacao");
  qryInserirAnexoNotificacao->SetConnection(conexao);
  // The column list is two adjacent literals forming one line; a comma between them would split
  // it. The attachment's own id comes from its sequence inside the statement, since nothing else
  // refers to it.
  for (const char* linha :
       {"INSERT INTO navir.notificacao_anexo",
        "  (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, "
        "NOME_ARQUIVO)",
        "VALUES",
        "  (NAVIR.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)"}) {
    qryInserirAnexoNotificacao->SQL().Add(linha);
  }
}

TF_NotifyXE::~TF_NotifyXE() = default;

bool TF_NotifyXE::notificar(const TListaObjetos<TNotificacoes>& pListaNotificacoes) {
  bool resultado = false;
  for (int n = 0; n < pListaNotificacoes.Count(); ++n) {
    TNotificacoes& notificacao = *pListaNotificacoes.Objects(n);
    TEntidade* entidade = notificacao.Entidade;
    // The id is fetched beforehand because the attachment rows need it too. This runs outside the
    // try, so a failure here leaves the loop, with the earlier notifications already committed.
    const double id = ProximoSequencialXE("NAVIR.SQ_NOTIFICACAO");

    db::TFDQuery& bloco = *qryInserirNotificacoes;
    bloco.Close();
    bloco.ParamByName("ID_NOTIFICACAO").SetAsFloat(id);
    bloco.ParamByName("ID_PROCESSO_NOTIFICACAO").SetAsFloat(Numero(notificacao.idProcesso));
    bloco.ParamByName("TIPO").SetAsString("E");
    bloco.ParamByName("REMETENTE").SetAsString(rtl::VarToStr(notificacao.remetente));
    bloco.ParamByName("DESTINATARIO").SetAsString(rtl::VarToStr(notificacao.destinatario));
    bloco.ParamByName("TABELA").SetAsString(rtl::VarToStr(notificacao.tabela));
    bloco.ParamByName("CHAVE").SetAsString(rtl::VarToStr(notificacao.chave));
    bloco.ParamByName("CODIGO_EMPRESA").SetAsFloat(Numero(notificacao.codigoEmpresa));

    // An attachment goes along when its entity id is 0 or equals this one. For entity 7,
    // attachments marked 0 and 7 are taken and one marked 9 is skipped; without an entity the id
    // is 0, so only those marked 0 remain.
    const double id_entidade = entidade != nullptr ? Numero(entidade->idEntidade) : 0;
    std::vector<TAnexo*> anexos;
    for (int a = 0; a < notificacao.ListaAnexos.Count(); ++a) {
      TAnexo* anexo = notificacao.ListaAnexos.Objects(a);
      const double destino = Numero(anexo->idEntidade);
      if (destino == 0 || destino == id_entidade) anexos.push_back(anexo);
    }
    const TListaObjetos<TTag>* tags = entidade != nullptr ? entidade->ListaTags.get() : nullptr;
    // The names of the selected attachments, such as "a.pdf; b.pdf", replace the value of the
    // <LISTA_ANEXO> tag, if the entity has one. This has to happen before the substitutions below.
    // It changes the entity's own tag, so an entity shared by several notifications gets a new
    // list each time.
    if (tags != nullptr) {
      const int lista = tags->IndexOf("<LISTA_ANEXO>");
      if (lista >= 0) {
        std::string nomes;
        for (std::size_t a = 0; a < anexos.size(); ++a) {
          nomes += (a == 0 ? "" : "; ") + rtl::VarToStr(anexos[a]->nomeArquivo);
        }
        tags->Objects(lista)->valor = nomes;
      }
    }
    bloco.ParamByName("MENSAGEM")
        .SetAsString(SubstituiVariavelMensagem(tags, rtl::VarToStr(notificacao.mensagem)));
    bloco.ParamByName("ASSUNTO").SetAsString(
        SubstituiVariavelMensagem(tags, rtl::VarToStr(notificacao.assunto)));

    try {
      bloco.ExecSQL();
      resultado = true;
      for (TAnexo* anexo : anexos) {
        db::TFDQuery& insere = *qryInserirAnexoNotificacao;
        insere.Close();
        insere.ParamByName("ID_NOTIFICACAO").SetAsFloat(id);
        insere.ParamByName("ANEXO").SetAsBlob(
            ConteudoArquivo(rtl::VarToStr(anexo->caminhoArquivo)));
        insere.ParamByName("NOME_ARQUIVO").SetAsString(rtl::VarToStr(anexo->nomeArquivo));
        try {
          insere.ExecSQL();
          resultado = true;
        } catch (const std::exception& e) {
          // Caught inside the loop, so the remaining attachments are still tried, and a later one
          // that succeeds sets the result back to true.
          Erro(kErroAnexoNotificacao, e);
          resultado = false;
        }
      }
    } catch (const std::exception& e) {
      Erro(kErroNotificacao, e);
      resultado = false;
    }
  }
  return resultado;
}

std::string TF_NotifyXE::SubstituiVariavelMensagem(const TListaObjetos<TTag>* ListaTags,
                                                   const std::string& mensagemOriginal) {
  std::string texto = mensagemOriginal;
  if (ListaTags == nullptr) return texto;
  for (int i = 0; i < ListaTags->Count(); ++i) {
    const TTag& tag = *ListaTags->Objects(i);
    const std::string variavel = rtl::VarToStr(tag.variavel);
    // An empty variavel gives nothing to search for and is passed over.
    if (variavel.empty()) continue;
    // Each replacement works on the result of the previous one, so list order matters: if <A>
    // stands for "<B>" and <B> comes later with the value "x", a text "<A>" ends as "x".
    texto = rtl::StringReplace(texto, variavel, rtl::VarToStr(tag.valor),
                               rtl::ReplaceFlags::ReplaceAll | rtl::ReplaceFlags::IgnoreCase);
  }
  return texto;
}

std::int64_t TF_NotifyXE::TamanhoArquivoBytes(const std::string& arquivo) {
  // The error_code overloads report failure through erro instead of throwing, so a path that
  // cannot be examined gives -1.
  std::error_code erro;
  const std::filesystem::file_status estado = std::filesystem::status(arquivo, erro);
  if (erro || !std::filesystem::exists(estado)) return -1;
  // A directory or device exists but has no file size to ask for, hence 0 instead of -1.
  if (!std::filesystem::is_regular_file(estado)) return 0;
  const std::uintmax_t tamanho = std::filesystem::file_size(arquivo, erro);
  return erro ? -1 : static_cast<std::int64_t>(tamanho);
}

std::string TF_NotifyXE::getTamanhoArquivoFormatado(const std::string& Caminho) {
  return FormataTamanho(TamanhoArquivoBytes(Caminho));
}

std::string FormataTamanho(std::int64_t tamanho) {
  // The limits for Gb and Mb are exclusive: 1536 gives "1.5 Kb" with a point as separator, and
  // exactly 1048576 is not above kMb, so it reads "1024 Kb".
  constexpr std::int64_t kGb = 1073741824, kMb = 1048576, kKb = 1024;
  const double bytes = static_cast<double>(tamanho);
  if (tamanho > kGb) return rtl::FormatFloat("#.##", bytes / kGb) + " Gb";
  if (tamanho > kMb) return rtl::FormatFloat("#.##", bytes / kMb) + " Mb";
  if (tamanho <= kKb) return std::to_string(tamanho) + " bytes";
  return rtl::FormatFloat("#.##", bytes / kKb) + " Kb";
}
