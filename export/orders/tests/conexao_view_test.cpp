// The order list on screen through the desktop view when the server's
// connection is lost under it (its server process ended from another
// connection, as a restart or a cut network ends it): the clerk's next
// searches show the error form, ORA-03113 and then ORA-03114, the list's
// window stays, and the clerk closes the error forms and the list with the
// real mouse. Every wait of the test is bounded: a form that does not come
// fails the test and closes its window.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "Ostrivel.h"
#include "U_Erro.h"
#include "fixture.h"
#include "person.h"
#include "vista_fixture.h"

namespace orders::testing {
namespace {

using view::testing::Person;

class ConexaoViewTest : public VistaTest {
 protected:
  // Ends every server process of the test's database but the
  // administrator's own, and waits (at most 10 s) until they are gone.
  // "" once done, else why not.
  std::string CortaAConexao() {
    PGconn* admin = PQconnectdb(path_.c_str());
    std::string falha;
    auto outros = [&](const char* sql) -> std::string {
      PGresult* r = PQexec(admin, sql);
      std::string valor = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                              ? PQgetvalue(r, 0, 0)
                              : "error: " + std::string(PQerrorMessage(admin));
      PQclear(r);
      return valor;
    };
    const char* const kOutros =
        " FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()";
    if (PQstatus(admin) != CONNECTION_OK) {
      falha = PQerrorMessage(admin);
    } else {
      const std::string cortados =
          outros((std::string("SELECT count(pg_terminate_backend(pid))") + kOutros).c_str());
      if (cortados == "0" || cortados.rfind("error", 0) == 0) falha = "ended: " + cortados;
      QElapsedTimer relogio;
      relogio.start();
      while (falha.empty() && outros((std::string("SELECT count(*)") + kOutros).c_str()) != "0") {
        if (relogio.elapsed() > 10000) falha = "the server processes did not end within 10 s";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    PQfinish(admin);
    return falha;
  }
  // The error form as the clerk meets it (the fixture collects the errors
  // instead).
  void MostraOsErros() {
    vcl::ComponentRef<TF_Erro> erro(F_Erro);
    vcl::Application().OnException = [erro](vcl::TObject* sender, const rtl::Exception& e) {
      erro.Get()->Translate(sender, e);
    };
  }
  // A real click on `widget`, for a step whose click ends the view's wait
  // (the form it closes, the search it starts): waits until the program
  // has taken in the button's release, so that the view is not asked for
  // the next step while the click is still on its way to it (a window
  // manager passes a click on a window it has not given the focus yet on
  // once it has).
  static void XClickTaken(QWidget* widget, QPoint at) {
    class Seen : public QObject {
     public:
      bool seen = false;

     protected:
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && event->spontaneous()) seen = true;
        return false;
      }
    } seen;
    // The window stands where it will stay: framed, and at one place for a
    // few looks (the view holding its place may move it once more as the
    // window manager answers), so that the press and the release both land
    // on the widget.
    // A click that has not come after three seconds is given again, as a
    // person clicks again on a button that did not go down (twice at most).
    QPointer<QWidget> aimed = widget;
    QApplication::instance()->installEventFilter(&seen);
    for (int given = 0; given < 3 && !seen.seen && aimed != nullptr && aimed->isVisible();
         ++given) {
      if (given > 0)
        std::cout << "(a click on " << aimed->objectName().toStdString()
                  << " did not reach the program: given again)\n";
      QWidget* window = aimed->window();
      Person::Settle(window, false);
      QRect last = window->frameGeometry();
      for (int still = 0, waited = 0; still < 3 && waited < 3000; waited += 50) {
        Person::Wait(50);
        const QRect now = window->frameGeometry();
        still = now == last ? still + 1 : 0;
        last = now;
      }
      if (seen.seen || aimed == nullptr) break;
      Person::XClick(aimed, at);
      for (int waited = 0; waited < 3000 && !seen.seen; waited += 10) Person::Wait(10);
    }
    QApplication::instance()->removeEventFilter(&seen);
    if (!seen.seen) ADD_FAILURE() << "the click never reached the program";
  }
  // A step on the error form: what it says kept in mostrados_, then its OK
  // button with the real mouse.
  Person::Step FechaOErro() {
    return [this](QWidget* w) {
      if (w->objectName() != "F_Erro") return false;
      mostrados_.push_back(F_Erro->Memo1->Text());
      QWidget* ok = Person::Find(w, "SpeedButton1");
      if (ok != nullptr) XClickTaken(ok, ok->rect().center());
      return true;
    };
  }
  std::vector<std::string> mostrados_;
};

// A step on the window named `nome`: not yet there, asked again.
bool Em(QWidget* w, const char* nome) { return w->objectName() == nome; }

TEST_F(ConexaoViewTest, ALostConnectionShowsInTheErrorFormAndTheFormsStillClose) {
  if (!database::testing::OnServer()) GTEST_SKIP() << "a connection to lose is the server's";
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  MostraOsErros();
  F_OrdemVendaExportacao =
      vcl::Create<TF_OrdemVendaExportacao>(vcl::Application(), "F_OrdemVendaExportacao");
  std::string corte = "not cut";
  int listas = 0;  // the list's window met again after each error form
  // A real click on `botao` of the list, its window still there; the first
  // one after the connection is cut (the clerk asks for the closed orders:
  // the search meets the lost connection).
  auto na_lista = [&](const char* botao, bool corta) -> Person::Step {
    return [&, botao, corta](QWidget* w) {
      if (!Em(w, "F_OrdemVendaExportacao")) return false;
      if (corta) {
        corte = CortaAConexao();
      } else {
        ++listas;
      }
      QWidget* alvo = Person::Find(w, botao);
      if (alvo != nullptr) XClickTaken(alvo, QPoint(6, alvo->height() / 2));
      return true;
    };
  };
  Person person(people_);
  person.Then(na_lista("RdBtnFechadas", true))
      .Then(FechaOErro())
      .Then(na_lista("RdBtnAmbas", false))
      .Then(FechaOErro())
      .Then(na_lista("B_Sair", false));
  F_OrdemVendaExportacao.Get()->ShowModal();
  EXPECT_EQ(corte, "");
  ASSERT_EQ(mostrados_.size(), 2u);
  EXPECT_EQ(mostrados_[0].rfind("ORA-03113: end-of-file on communication channel", 0), 0u)
      << mostrados_[0];
  EXPECT_EQ(mostrados_[1].rfind("ORA-03114: not connected to ORACLE", 0), 0u) << mostrados_[1];
  EXPECT_EQ(listas, 2);
  EXPECT_FALSE(F_OrdemVendaExportacao.Get()->Visible());
}

// The order detail open over the list when the connection is lost: "Sair"
// meets the lost connection, the error form says so, and once it is closed
// the detail is closed too, with the real mouse.
TEST_F(ConexaoViewTest, TheOrderDetailStillClosesAfterALostConnection) {
  if (!database::testing::OnServer()) GTEST_SKIP() << "a connection to lose is the server's";
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  MostraOsErros();
  Vai(3401);
  std::string corte = "not cut";
  Person person(people_);
  person
      .Then([&](QWidget* w) {
        if (!Em(w, "F_OrdemVendaExportacaoDetalhe")) return false;
        corte = CortaAConexao();
        QWidget* sair = Person::Find(w, "B_Sair");
        if (sair != nullptr) XClickTaken(sair, sair->rect().center());
        return true;
      })
      .Then(FechaOErro());
  Faz(vcl::ui::Click("B_Altera"));
  EXPECT_EQ(corte, "");
  ASSERT_EQ(mostrados_.size(), 1u);
  EXPECT_EQ(mostrados_[0].rfind("ORA-03113: end-of-file on communication channel", 0), 0u)
      << mostrados_[0];
  EXPECT_FALSE(D().Visible());
}

// The list's first search failing (a table it reads gone: the fixture's
// connection is a trusted one, whose privileges the server does not check;
// ostrivel-host's run on the server is refused the SELECT right,
// host_run_test.cpp): opened by its export, modal or not, the list shows
// the error form on screen, and once the clerk closes it with the real
// mouse the list is gone and no window is left behind. The two error forms
// stand in one place: the second OK is clicked where the pointer is.
TEST_F(ConexaoViewTest, AListWhoseFirstSearchFailsShowsTheErrorFormOnScreen) {
  if (!Person::Real()) GTEST_SKIP() << "no X server: real input needs xvfb-run";
  MostraOsErros();
  database::testing::OpenAs(path_, "SYSTEM")
      ->Execute("DROP TABLE NAVIR_VEN.INTEGRACAO_OSGT CASCADE CONSTRAINTS");
  const std::string erro = "ORA-00942: table or view does not exist";
  for (bool modal : {true, false}) {
    mostrados_.clear();
    Person person(people_);
    person.Then(FechaOErro());
    Ostrivel::Ex_F_OrdemVendaExportacao(modal);
    vcl::Application().ProcessMessages();
    ASSERT_EQ(mostrados_.size(), 1u) << modal;
    EXPECT_NE(mostrados_[0].find(erro), std::string::npos) << modal << ": " << mostrados_[0];
    EXPECT_FALSE(F_OrdemVendaExportacao) << modal;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      EXPECT_FALSE(w->isVisible()) << modal << ": " << w->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace orders::testing
