// The office around the application: a web server that asks for a password, an intranet
// certificate, a proxy, reminders from the page, files for the page.
#include <algorithm>

#include "../unit/MadeCertificates.h"
#include "Harness.h"
#include "sandbox/NotificationSink.h"
#include "sandbox/SessionManager.h"
#include "shell/Page.h"
#include "tools/ConfigTool.h"

using namespace delvaronte;
using namespace delvaronte::testing;

namespace {

constexpr char kSignInPage[] =
    "<!doctype html><title>Connexion</title><h1>Connexion</h1>"
    "<input id='identifiant' autofocus>";

// Answers path as a proxy would, with body; while asks holds, only to alice with her password.
void routeAsProxy(SiteServer& proxy, const std::string& path, const std::string& body,
                  const bool& asks, std::vector<std::string>* forwarded = nullptr) {
    proxy.route(path, [&asks, body, forwarded](SoupServerMessage* message) {
        const char* given = soup_message_headers_get_one(
            soup_server_message_get_request_headers(message), "Proxy-Authorization");
        if (asks && g_strcmp0(given, "Basic YWxpY2U6c2VjcmV0") != 0) {  // alice:secret
            soup_message_headers_replace(soup_server_message_get_response_headers(message),
                                         "Proxy-Authenticate", "Basic realm=\"proxy\"");
            return SiteServer::respond(message, 407, "text/html", "<h1>Proxy</h1>");
        }
        if (forwarded)
            forwarded->push_back(
                GText(g_uri_to_string(soup_server_message_get_uri(message))).get());
        SiteServer::respond(message, 200, "text/html", body);
    });
}

}  // namespace

// A sign-in through our dialog over the splash, a wrong answer asked again; the first keys reach
// the autofocus field, also after hiding and in a pop-up; "Annuler" shows the 401 page. The home
// moves only with the configuration.
TEST(Office, SignInThroughOurDialogAndTheFirstKeysReachThePage) {
    SiteServer server;
    server.serveFolder(DELVARONTE_TEST_PAGES);
    server.serve("/", 200, "text/html", kSignInPage);
    server.requireSignIn("Comptabilite", "compta", "secret");
    RunningApp::provision(server.url("/"));
    RunningApp app;
    // "Memoriser" only where a keyring answers on the session bus: none at first.
    const auto remembers = [](ShownAlert& shown) {
        const auto boxes =
            widgetsOf(shown.window, [](GtkWidget* w) { return GTK_IS_CHECK_BUTTON(w); });
        return boxes.size() == 1 && gtk_widget_get_visible(boxes[0]);
    };
    guint keyring = 0;
    bool keyringThere = false;
    AlertDriver driver;
    driver
        .then([&](ShownAlert& shown) {
            EXPECT_FALSE(remembers(shown)) << "no keyring";
            keyring = g_bus_own_name(
                G_BUS_TYPE_SESSION, "org.freedesktop.secrets", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                +[](GDBusConnection*, const char*, gpointer there) {
                    *static_cast<bool*>(there) = true;
                },
                nullptr, &keyringThere, nullptr);
            EXPECT_TRUE(waitUntil([&] { return keyringThere; }));
            g_settings_set_boolean(programSettings().get(), "remember-sign-in", FALSE);
            EXPECT_EQ(shown.title(), "Identification requise");
            EXPECT_NE(shown.informative().find("127.0.0.1"), std::string::npos);
            EXPECT_NE(shown.informative().find("Domaine : Comptabilite"), std::string::npos);
            EXPECT_EQ(shown.buttonLabels(), (std::vector<std::string>{"Annuler", "Se connecter"}));
            EXPECT_TRUE(gtk_widget_get_mapped(app.delegate().splash()->view()))
                << "over the splash";
            saveShot(shown.window, "sign-in");
            shown.type(0, "compta");
            shown.type(1, "faux");
            shown.press("Se connecter");
        })
        .then([&](ShownAlert& shown) {
            EXPECT_FALSE(remembers(shown)) << "the office keeps no sign-in";
            g_settings_reset(programSettings().get(), "remember-sign-in");
            shown.type(0, "compta");
            shown.type(1, "faux");
            shown.press("Se connecter");
        })
        .then([&](ShownAlert& shown) {
            EXPECT_TRUE(remembers(shown)) << "a keyring on the bus";
            g_bus_unown_name(keyring);
            EXPECT_TRUE(
                shown.informative().starts_with("L'identifiant ou le mot de passe a ete "
                                                "refuse."))
                << shown.informative();
            shown.type(0, "compta");
            shown.type(1, "secret");
            shown.press("Se connecter");
        });
    app.activate();
    ASSERT_TRUE(waitUntil([&] { return app.heading() == "Connexion"; }));
    const auto typed = [&](WebKitWebView* view, const char* field, const std::string& text) {
        typeText(text);
        return waitUntil([&] {
            return app.evaluate(
                       view, std::string("document.getElementById('") + field + "').value") == text;
        });
    };
    // A person types once the window is in front again, after the dialog.
    ASSERT_TRUE(waitUntil([&] { return gtk_window_is_active(app.delegate().window()); }));
    EXPECT_TRUE(typed(app.view(), "identifiant", "compta"));
    gtk_window_close(app.delegate().window());
    app.activate();
    ASSERT_TRUE(waitUntil([&] { return gtk_window_is_active(app.delegate().window()); }));
    app.evaluate("identifiant.value = ''; 1");
    EXPECT_TRUE(typed(app.view(), "identifiant", "compta")) << "back from hidden";
    app.evaluate("window.open('/saisie-rapide.html'); 1");
    ASSERT_TRUE(waitUntil([&] { return app.delegate().childWindows().size() == 1; }));
    ASSERT_TRUE(app.waitForLoad(app.popup(0), server.url("/saisie-rapide.html")));
    EXPECT_TRUE(typed(app.popup(0), "montant", "1200"));

    // Going to another origin leaves the home where it was: refused without a dialog. Once the
    // editor makes it the home, it asks; "Annuler" shows its 401 page.
    const std::string other = server.url("/", "localhost");
    app.delegate().loadUrl(other);
    EXPECT_TRUE(waitUntil([&] { return app.heading() == "Acces refuse"; }));
    driver.press("Annuler");
    app.delegate().homeChanged(other);
    EXPECT_TRUE(waitUntil([&] { return driver.pending() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return app.heading() == "Acces refuse"; }));
}

// Only the home host's own page asks: a frame, a redirect and a pop-up of another host get the
// server's refusal without a dialog. The realm is shown as text, and a page that keeps asking
// is stopped after three "Annuler" in a row.
TEST(Office, OnlyTheHomePageMayAskForASignIn) {
    SiteServer elsewhere;  // another host: localhost
    elsewhere.requireSignIn("Intranet", "compta", "secret");
    SiteServer server;
    server.serve("/cadre", 200, "text/html",
                 "<h1>Cadre</h1><iframe src='" + elsewhere.url("/", "localhost") + "'></iframe>");
    server.route("/ailleurs", [&](SoupServerMessage* message) {
        soup_server_message_set_redirect(message, 302, elsewhere.url("/", "localhost").c_str());
    });
    const std::string realm =
        "Compta\xE2\x80\xA8Le serveur 127.0.0.1 est sur\xE2\x80\xAE" + std::string(3000, 'x');
    server.route("/", [&](SoupServerMessage* message) {
        soup_message_headers_replace(soup_server_message_get_response_headers(message),
                                     "WWW-Authenticate", ("Basic realm=\"" + realm + "\"").c_str());
        // The refusal tries again by itself, as a page that keeps asking would.
        SiteServer::respond(message, 401, "text/html",
                            "<h1>Acces refuse</h1><script>setTimeout(() => location.reload(), "
                            "100)</script>");
    });
    RunningApp::provision(server.url("/cadre"));
    RunningApp app;
    AlertDriver driver;  // no step: any sign-in dialog fails the test
    app.activate();
    ASSERT_TRUE(app.waitForLoad(server.url("/cadre")));
    EXPECT_TRUE(waitUntil([&] { return elsewhere.requests("/") >= 1; }));
    app.evaluate("location.href = '/ailleurs'; 1");
    EXPECT_TRUE(waitUntil([&] { return app.heading() == "Acces refuse"; })) << "a redirect";
    app.evaluate("window.open('" + elsewhere.url("/", "localhost") + "'); 1");
    ASSERT_TRUE(waitUntil([&] { return app.delegate().childWindows().size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return app.heading(app.popup(0)) == "Acces refuse"; }));
    EXPECT_TRUE(driver.seen().empty());

    for (int i = 0; i < 3; ++i) {
        driver.then([](ShownAlert& shown) {
            const std::string text = shown.informative();
            EXPECT_NE(text.find("Domaine : Compta\\u2028Le serveur 127.0.0.1 est sur\\u202Exx"),
                      std::string::npos)
                << text;
            EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos);
            EXPECT_LT(text.size(), 300u) << "the realm cut to 100 characters";
            shown.press("Annuler");
        });
    }
    app.delegate().loadUrl(server.url("/"));
    EXPECT_TRUE(waitUntil([&] { return driver.pending() == 0; }));
    const int asked = server.requests("/");
    EXPECT_TRUE(waitUntil([&] { return server.requests("/") >= asked + 5; }))
        << "the page goes on asking";
    EXPECT_EQ(driver.seen().size(), 3u) << "without a dialog after three Annuler";
}

// A self-signed intranet server: refused until trusted (and once forgotten), then the page, for
// the home host only; a server that asks for a client certificate gets the one set.
TEST(Office, IntranetCertificatesSetByTheAdministrator) {
    const auto tool = [](const std::vector<std::string>& arguments) {
        std::ostringstream out, err;
        ConfigToolIo io{out, err, nullptr};
        return runConfigTool(arguments, io);
    };
    const std::string certificate = DELVARONTE_FIXTURES "/self-signed.pem";
    const auto secure = selfSignedServer();
    secure->serveFolder(DELVARONTE_TEST_PAGES);
    RunningApp::provision(secure->url("/connexion.html"));
    const auto headingOnStart = [](RunningApp& app) {
        app.activate();
        waitUntil([&] { return !app.heading().empty(); });
        return app.heading();
    };
    for (const auto& steps : {std::vector<std::vector<std::string>>{},
                              {{"trust-certificate", certificate}, {"forget-certificate"}}}) {
        for (const auto& step : steps) ASSERT_EQ(tool(step), 0);
        RunningApp app;
        EXPECT_EQ(headingOnStart(app), "Connexion impossible");
    }
    ASSERT_EQ(tool({"trust-certificate", certificate}), 0);
    {
        RunningApp app;
        EXPECT_EQ(headingOnStart(app), "Connexion");
        // Another host, whose certificate the pinned one signed: refused in a pop-up and in
        // the window alike.
        const auto signedOne = GRef<GTlsCertificate>::adopt(
            g_tls_certificate_new_from_file(DELVARONTE_FIXTURES "/two-names.pem", nullptr));
        SiteServer named(0, signedOne.get());
        named.serveFolder(DELVARONTE_TEST_PAGES);
        const std::string elsewhere = named.url("/saisie-rapide.html", "localhost");
        app.evaluate("window.open('" + elsewhere + "'); 1");
        ASSERT_TRUE(waitUntil([&] { return app.delegate().childWindows().size() == 1; }));
        EXPECT_TRUE(waitUntil([&] { return app.heading(app.popup(0)) == "Connexion impossible"; }));
        app.evaluate("location.href = '" + elsewhere + "'; 1");
        EXPECT_TRUE(waitUntil([&] { return app.heading() == "Connexion impossible"; }));
    }
    {
        // The home host with another certificate than the one pinned: refused all the same.
        const MadeCertificate made = makeCertificate("127.0.0.1");
        const auto other = GRef<GTlsCertificate>::adopt(
            g_tls_certificate_new_from_pem((made.certificate + made.key).c_str(), -1, nullptr));
        SiteServer impostor(0, other.get());
        impostor.serveFolder(DELVARONTE_TEST_PAGES);
        RunningApp::provision(impostor.url("/connexion.html"));
        RunningApp app;
        EXPECT_EQ(headingOnStart(app), "Connexion impossible")
            << "the home host, another certificate";
        RunningApp::provision(secure->url("/connexion.html"));
    }

    const auto authorities =
        GRef<GTlsDatabase>::adopt(g_tls_file_database_new(certificate.c_str(), nullptr));
    const auto asking = selfSignedServer();
    asking->requireClientCertificate(authorities.get());
    asking->serveFolder(DELVARONTE_TEST_PAGES);
    RunningApp::provision(asking->url("/connexion.html"));
    for (const bool set : {false, true}) {
        if (set) {
            ASSERT_EQ(tool({"client-certificate", DELVARONTE_FIXTURES "/client.pem"}), 0);
        }
        RunningApp app;
        EXPECT_EQ(headingOnStart(app), set ? "Connexion" : "Connexion impossible");
    }
}

// The pages and the update check go through the proxy the session names: the environment's
// where only it is set, GNOME's settings where they say so.
TEST(Office, PagesAndTheUpdateCheckGoThroughTheDesktopsProxy) {
    SiteServer proxy;
    std::vector<std::string> forwarded;
    const std::pair<const char*, const char*> answers[] = {
        {"/tableau.html", "<!doctype html><h1>Par le proxy</h1>"},
        {"/version.json", R"({"version":"0.1"})"}};
    bool askUser = false;  // the proxy wants alice's password, as an office's often does
    for (const auto& [path, body] : answers) routeAsProxy(proxy, path, body, askUser, &forwarded);
    const std::string home = "http://compta.intranet.test/tableau.html";
    const std::string manifest = "http://mises-a-jour.intranet.test/version.json";
    RunningApp::provision(home);
    const auto settings = GRef<GSettings>::adopt(g_settings_new("org.gnome.system.proxy"));
    const auto http = GRef<GSettings>::adopt(g_settings_get_child(settings.get(), "http"));
    for (const std::string way : {"http_proxy", "http_proxy with a password", "GNOME's settings"}) {
        SCOPED_TRACE(way);
        const bool gnome = way == "GNOME's settings";
        askUser = way == "http_proxy with a password";
        AlertDriver driver;  // no dialog: the password is the address's
        if (askUser) {
            g_setenv("http_proxy",
                     ("http://alice:secret@127.0.0.1:" + std::to_string(proxy.port())).c_str(),
                     TRUE);
        } else if (gnome) {
            g_unsetenv("http_proxy");
            g_settings_set_string(settings.get(), "mode", "manual");
            g_settings_set_string(http.get(), "host", "127.0.0.1");
            g_settings_set_int(http.get(), "port", int(proxy.port()));
        } else {
            g_setenv("http_proxy", ("127.0.0.1:" + std::to_string(proxy.port())).c_str(), TRUE);
        }
        forwarded.clear();
        RunningApp app;
        app.seams.updates.manifestUrl = manifest;
        app.activate();
        EXPECT_TRUE(waitUntil([&] { return app.heading() == "Par le proxy"; }));
        EXPECT_TRUE(waitUntil([&] {
            return std::count(forwarded.begin(), forwarded.end(), manifest) == 1;
        })) << "the check at start-up";
        EXPECT_NE(std::find(forwarded.begin(), forwarded.end(), home), forwarded.end());
    }
}

// A proxy that refuses the password of the session's address: our dialog, for the proxy, and the
// password typed there; "Annuler" refuses that one request (the error page), the next asks again.
// A frame of another host that answers as the proxy is refused without a dialog, and the proxy
// keeps its password; a page the proxy cannot reach gets the error page, not a blank window.
TEST(Office, AProxyThatRefusesItsPasswordAsksForOne) {
    SiteServer proxy;
    const bool asks = true;
    routeAsProxy(proxy, "/tableau.html", "<h1>Par le proxy</h1>", asks);
    routeAsProxy(proxy, "/cadre.html", "<iframe src='http://ailleurs.test/refus'></iframe>", asks);
    proxy.route("/refus", [](SoupServerMessage* message) {
        soup_message_headers_replace(soup_server_message_get_response_headers(message),
                                     "Proxy-Authenticate", "Basic realm=\"Proxy entreprise\"");
        SiteServer::respond(message, 407, "text/html", "<h1>Refus</h1>");
    });
    proxy.route("/injoignable", [](SoupServerMessage* message) {
        g_io_stream_close(
            GRef<GIOStream>::adopt(soup_server_message_steal_connection(message)).get(), nullptr,
            nullptr);
    });
    g_setenv("http_proxy", ("http://alice:faux@127.0.0.1:" + std::to_string(proxy.port())).c_str(),
             TRUE);
    const std::string home = "http://compta.intranet.test/tableau.html";
    RunningApp::provision(home);
    RunningApp app;
    AlertDriver driver;
    driver.press("Annuler").then([](ShownAlert& shown) {
        EXPECT_TRUE(shown.informative().starts_with("L'identifiant ou le mot de passe a ete "));
        EXPECT_NE(shown.informative().find("Le proxy 127.0.0.1"), std::string::npos);
        EXPECT_EQ(shown.informative().find("faux"), std::string::npos);
        shown.type(0, "alice");
        shown.type(1, "secret");
        shown.press("Se connecter");
    });
    app.activate();
    EXPECT_TRUE(waitUntil([&] { return app.heading() == "Connexion impossible"; }, 40))
        << "refused";
    app.delegate().loadUrl(home);
    EXPECT_TRUE(waitUntil([&] { return app.heading() == "Par le proxy"; }));
    app.delegate().loadUrl("http://compta.intranet.test/cadre.html");
    EXPECT_TRUE(app.waitForLoad("http://compta.intranet.test/cadre.html"));
    EXPECT_EQ(driver.seen().size(), 2u) << "no dialog for the frame";
    app.delegate().loadUrl(home);
    EXPECT_TRUE(waitUntil([&] { return app.heading() == "Par le proxy"; }));
    app.delegate().loadUrl("http://compta.intranet.test/injoignable");
    EXPECT_TRUE(waitUntil([&] { return app.heading() == "Connexion impossible"; }, 40));
}

// The home page reminds the user: it may from the start, without a click; the desktop shows
// it with the program's icon, and a click brings the window back. A page of another host or
// port is refused; so is the home once the office turns reminders off.
TEST(Office, RemindersFromTheHomePageAreTheDesktopsOwn) {
    NotificationSink desktop;
    SiteServer server;
    server.serveFolder(DELVARONTE_TEST_PAGES);
    RunningApp::provision(server.url("/rappel-depart.html"));
    RunningApp app;
    app.activate();
    EXPECT_TRUE(waitUntil([&] { return app.evaluate("document.title") == "granted granted"; }));
    SiteServer other;
    other.serveFolder(DELVARONTE_TEST_PAGES);
    for (const std::string& url :
         {server.url("/rappel-depart.html", "localhost"), other.url("/rappel-depart.html"),
          server.url("/rappel-depart.html")}) {
        app.evaluate("location.href = '" + url + "'; 1");
        ASSERT_TRUE(app.waitForLoad(url));
        const std::string asked =
            url == server.url("/rappel-depart.html") ? "granted granted" : "default denied";
        EXPECT_TRUE(waitUntil([&] { return app.evaluate("document.title") == asked; })) << url;
    }
    app.delegate().loadUrl(server.url("/rappel.html"));
    ASSERT_TRUE(app.waitForLoad(server.url("/rappel.html")));
    app.evaluate("rappeler(); 1");
    EXPECT_TRUE(waitUntil([&] { return app.evaluate("document.title") == "granted"; }));
    ASSERT_TRUE(waitUntil([&] { return desktop.shown().size() == 1; }));
    EXPECT_EQ(desktop.shown()[0].title, "Facture echue");
    EXPECT_EQ(desktop.shown()[0].body, "FA-2026-114 : 12 400,00 MAD");
    EXPECT_EQ(desktop.shown()[0].icon, "ma.delvaronte.Delvaronte");
    gtk_window_close(app.delegate().window());
    ASSERT_FALSE(gtk_widget_get_visible(GTK_WIDGET(app.delegate().window())));
    desktop.click(1);
    EXPECT_TRUE(
        waitUntil([&] { return gtk_widget_get_visible(GTK_WIDGET(app.delegate().window())); }));

    for (const std::string& url :
         {server.url("/rappel.html", "localhost"), other.url("/rappel.html")}) {
        app.evaluate("location.href = '" + url + "'; 1");
        ASSERT_TRUE(app.waitForLoad(url));
        app.evaluate("rappeler(); 1");
        EXPECT_TRUE(waitUntil([&] { return app.evaluate("document.title") == "denied"; })) << url;
    }
    EXPECT_EQ(desktop.shown().size(), 1u);

    // Off for the pages of the next web process: the home is not told "granted" for nothing.
    g_settings_set_boolean(programSettings().get(), "home-notifications", FALSE);
    webkit_web_view_terminate_web_process(app.view());
    app.delegate().loadUrl(server.url("/rappel-depart.html"));
    EXPECT_TRUE(waitUntil([&] { return app.evaluate("document.title") == "default denied"; }));
    app.evaluate("new Notification('Rien'); 1");
    EXPECT_EQ(desktop.shown().size(), 1u);
}

// Files for the page: the chooser over the page's window, in Documents; one file, several
// files, never a folder; what was chosen reaches the server with the form.
TEST(Office, FilesAttachedToAFormReachTheServer) {
    const std::filesystem::path documents = std::filesystem::path(g_get_home_dir()) / "Documents";
    std::filesystem::create_directories(documents / "archives");
    writeFile(documents / "releve.pdf", "%PDF releve de mars");
    writeFile(documents / "facture.pdf", "%PDF facture FA-114");
    SiteServer server;
    server.serveFolder(DELVARONTE_TEST_PAGES);
    std::string received;
    server.route("/recu", [&](SoupServerMessage* message) {
        SoupMessageBody* body = soup_server_message_get_request_body(message);
        received.assign(body->data, size_t(body->length));
        soup_server_message_set_status(message, 200, nullptr);
    });
    RunningApp::provision(server.url("/pieces.html"));
    RunningApp app;
    app.activate();
    ASSERT_TRUE(app.waitForLoad(server.url("/pieces.html")));
    // Opens the input's chooser, picks, answers Ouvrir; a chooser still open after that (a
    // folder was picked: GTK goes into it) is answered Annuler.
    const auto choose = [&](const std::string& input, const std::function<void(GtkWindow*)>& pick) {
        ASSERT_TRUE(app.focusPage());
        app.pressOn(input);
        GtkWindow* chooser = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (chooser = windowNamed("delvaronte-open")); }));
        EXPECT_EQ(gtk_window_get_transient_for(chooser), app.delegate().window());
        const auto inDocuments = [&] {
            const auto folder =
                GRef<GFile>::adopt(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser)));
            const GText path(folder ? g_file_get_path(folder.get()) : nullptr);
            return path && documents == path.get();
        };
        EXPECT_TRUE(waitUntil(inDocuments)) << "the chooser starts in Documents";
        EXPECT_EQ(bool(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(chooser))),
                  input == "pieces");
        pick(chooser);
        // The chooser selects once its folder is read: Ouvrir before that opens nothing.
        EXPECT_TRUE(waitUntil([&] {
            const auto files =
                GRef<GListModel>::adopt(gtk_file_chooser_get_files(GTK_FILE_CHOOSER(chooser)));
            return files && g_list_model_get_n_items(files.get()) > 0;
        }));
        gtk_widget_activate(
            gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT));
        EXPECT_TRUE(
            waitUntil([&] { return windowNamed("delvaronte-open") == nullptr || !inDocuments(); }));
        if (windowNamed("delvaronte-open") != nullptr) {
            gtk_widget_activate(
                gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL));
        }
        EXPECT_TRUE(waitUntil([] { return windowNamed("delvaronte-open") == nullptr; }));
    };
    const auto pickFile = [](const std::filesystem::path& path) {
        return [path](GtkWindow* chooser) {
            const auto file = GRef<GFile>::adopt(g_file_new_for_path(path.c_str()));
            gtk_file_chooser_set_file(GTK_FILE_CHOOSER(chooser), file.get(), nullptr);
        };
    };
    const auto names = [&](const std::string& input) {
        return app.evaluate("Array.from(" + input + ".files).map(f => f.name).join(',')");
    };
    choose("piece", pickFile(documents / "releve.pdf"));
    EXPECT_TRUE(waitUntil([&] { return names("piece") == "releve.pdf"; }));
    choose("piece", pickFile(documents / "archives"));
    EXPECT_EQ(names("piece"), "releve.pdf") << "a folder is no file for the page";
    // Both files of the folder, as Ctrl+A in its list selects them (a folder among them would
    // only be gone into).
    std::filesystem::remove(documents / "archives");
    choose("pieces", [](GtkWindow* chooser) {
        // Ctrl+A in the file list (GTK 4.8's tree view, a column view from 4.10).
        const auto lists = widgetsOf(chooser, [](GtkWidget* w) {
            return (GTK_IS_TREE_VIEW(w) || GTK_IS_COLUMN_VIEW(w)) && gtk_widget_is_visible(w);
        });
        ASSERT_FALSE(lists.empty());
        EXPECT_TRUE(waitPolling([&] {
            gtk_widget_grab_focus(lists.front());
            pressKeys("ctrl+a");
            return waitUntil(
                [&] {
                    const auto all = GRef<GListModel>::adopt(
                        gtk_file_chooser_get_files(GTK_FILE_CHOOSER(chooser)));
                    return all && g_list_model_get_n_items(all.get()) == 2;
                },
                1);
        }));
    });
    EXPECT_TRUE(waitUntil([&] { return names("pieces") == "facture.pdf,releve.pdf"; }));

    app.pressOn("envoyer");
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
    EXPECT_NE(received.find("%PDF releve de mars"), std::string::npos);
    EXPECT_NE(received.find("%PDF facture FA-114"), std::string::npos);
}

// The link drops: the error page retries by itself, a failed retry draws nothing, out of sight
// it waits; a refused certificate and the server's own error page are never retried.
TEST(Office, TheErrorPageTriesAgainByItself) {
    const guint port = closedPort();
    const std::string home = "http://127.0.0.1:" + std::to_string(port) + "/connexion.html";
    RunningApp::provision(home);
    RunningApp app;
    app.seams.retryDelayMs = [](int) { return 200; };  // the schedule's clock, driven
    app.activate();
    ASSERT_TRUE(waitUntil([&] { return app.heading() == "Connexion impossible"; }));
    int drawn = 0;
    connectSignal(
        app.view(), "load-changed",
        +[](WebKitWebView*, WebKitLoadEvent event, int* count) {
            if (event == WEBKIT_LOAD_COMMITTED) ++*count;
        },
        &drawn);
    const RetryState& retries = Page::of(app.view())->retries();
    EXPECT_TRUE(waitUntil([&] { return retries.attempt() >= 2; })) << "retried twice";
    EXPECT_EQ(drawn, 0) << "the error page stays as it is";
    gtk_window_close(app.delegate().window());
    ASSERT_TRUE(waitUntil([&] { return retries.due(); }));
    SiteServer server(port);
    server.serveFolder(DELVARONTE_TEST_PAGES);
    EXPECT_EQ(server.requests("/connexion.html"), 0) << "nothing while out of sight";
    app.activate();
    EXPECT_TRUE(waitUntil([&] { return app.heading() == "Connexion"; }));
    EXPECT_EQ(drawn, 1);

    const auto secure = selfSignedServer();
    server.serve("/panne", 500, "text/html", "<h1>Erreur du serveur</h1>");
    for (const std::string& url : {secure->url("/"), server.url("/panne")}) {
        app.delegate().loadUrl(url);
        ASSERT_TRUE(waitUntil([&] { return !webkit_web_view_is_loading(app.view()); }));
        EXPECT_FALSE(retries.scheduled()) << url;
    }
}

// A page stuck in a script: our alert, "Arreter la page", then "Recharger"; "Actualiser" stops
// it without asking; a page that recovers takes the question away by itself.
TEST(Office, APageStuckInAScriptCanBeStopped) {
    SiteServer server;
    // The first two loads of the page hang in a loop at the first key, as a faulty script would.
    int stuck = 2;
    server.route("/bloquee", [&stuck](SoupServerMessage* message) {
        const std::string page =
            stuck-- > 0
                ? "<h1>Grand livre</h1><script>onkeydown = () => { while (true) {} }</script>"
                : "<h1>Grand livre</h1>";
        SiteServer::respond(message, 200, "text/html", page);
    });
    server.serve("/lente", 200, "text/html",
                 "<h1>Rapport</h1><script>onkeydown = () => { const end = Date.now() + 9000; "
                 "while (Date.now() < end) {} document.title = 'fini'; }</script>");
    RunningApp::provision(server.url("/bloquee"));
    RunningApp app;
    app.activate();
    ASSERT_TRUE(waitUntil([&] { return app.heading() == "Grand livre"; }));
    // A click and a key the page cannot take: the engine notices it does not answer.
    const auto stuckNow = [&] {
        app.focusPage();
        xdotool({"mousemove", "300", "300", "click", "1"});
        pressKeys("a");
        return waitUntil([&] { return !webkit_web_view_get_is_web_process_responsive(app.view()); },
                         30);
    };
    AlertDriver driver;
    driver.then([](ShownAlert& shown) {
        EXPECT_EQ(shown.title(), "La page ne repond pas");
        EXPECT_EQ(shown.buttonLabels(), (std::vector<std::string>{"Attendre", "Arreter la page"}));
        shown.press("Arreter la page");
    });
    ASSERT_TRUE(stuckNow());
    EXPECT_TRUE(waitUntil([&] { return app.heading() == "La page s'est arretee"; }, 30));
    app.evaluate("document.querySelector('button').click(); 1");  // Recharger
    ASSERT_TRUE(waitUntil([&] { return app.heading() == "Grand livre"; }));
    ASSERT_TRUE(stuckNow());
    app.action("reload");  // no question
    EXPECT_TRUE(waitUntil([&] { return app.heading() == "La page s'est arretee"; }, 30));

    driver.then([](ShownAlert&) {});  // left open: the page recovers meanwhile
    app.delegate().loadUrl(server.url("/lente"));
    ASSERT_TRUE(waitUntil([&] { return app.heading() == "Rapport"; }));
    ASSERT_TRUE(stuckNow());
    EXPECT_TRUE(waitUntil([&] { return app.evaluate("document.title") == "fini"; }, 30));
    EXPECT_TRUE(
        waitUntil([&] { return driver.pending() == 0 && !windowNamed("La page ne repond pas"); }));
}

// A page whose memory grows without bound: its web process is ended at the ceiling, and the
// stopped page comes instead of a frozen window.
TEST(Office, APageThatGrowsWithoutBoundIsStopped) {
    SiteServer server;
    server.serve("/fuite", 200, "text/html",
                 "<h1>Balance</h1><script>const kept = []; setInterval(() => "
                 "kept.push(new Float64Array(1 << 20).fill(Math.random())), 50)</script>");
    RunningApp::provision(server.url("/fuite"));
    RunningApp app;
    app.seams.memoryCeiling = {300, 0.5, 0.75, 1.0, 1};  // MiB; polled every second
    app.activate();
    ASSERT_TRUE(waitUntil([&] { return app.heading() == "Balance"; }));
    EXPECT_TRUE(waitUntil([&] { return app.heading() == "La page s'est arretee"; }, 60));
}

// The page's process ends (here killed, as the memory ceiling or a crash would): the main page
// and its pop-up, which share that process, each come back with what was typed in them, never
// a password; what was typed in a page the user left is gone with it.
TEST(Office, WhatWasTypedComesBackWhenThePagesProcessEnds) {
    SiteServer server;
    server.serveFolder(DELVARONTE_TEST_PAGES);
    RunningApp::provision(server.url("/ecriture.html"));
    RunningApp app;
    app.activate();
    ASSERT_TRUE(app.waitForLoad(server.url("/ecriture.html")));
    ASSERT_TRUE(app.typeInto("libelle", "Loyer decembre"));
    ASSERT_TRUE(app.typeInto("code", "s3cret"));
    app.evaluate("journal.value = 'Ventes'; journal.dispatchEvent(new Event('change')); 1");
    app.evaluate("window.open('/ecriture.html'); 1");
    ASSERT_TRUE(waitUntil([&] { return app.delegate().childWindows().size() == 1; }));
    WebKitWebView* popup = app.popup(0);
    ASSERT_TRUE(app.waitForLoad(popup, server.url("/ecriture.html")));
    ASSERT_TRUE(waitUntil([&] { return gtk_window_is_active(app.delegate().childWindows()[0]); }));
    app.evaluate(popup, "libelle.focus(); 1");
    typeText("Fournitures");
    const auto kept = [&](WebKitWebView* view, const std::string& text) {
        return waitUntil(
            [&] { return Page::of(view)->typed().fields().find(text) != std::string::npos; });
    };
    ASSERT_TRUE(kept(app.view(), "Loyer decembre") && kept(app.view(), "[false,true]"));
    ASSERT_TRUE(kept(popup, "Fournitures"));
    EXPECT_EQ(Page::of(app.view())->typed().fields().find("s3cret"), std::string::npos);
    // Only the fields the user changed are read as keys come.
    EXPECT_EQ(Page::of(app.view())->typed().fields().find("lettre"), std::string::npos);

    const auto stopAndReload = [&](const std::string& said) {
        for (const pid_t pid : webProcesses()) kill(pid, SIGKILL);
        for (WebKitWebView* view : {app.view(), popup}) {
            if (view == popup && app.delegate().childWindows().empty()) continue;
            EXPECT_TRUE(waitUntil([&] { return app.heading(view) == "La page s'est arretee"; }));
            EXPECT_EQ(app.evaluate(view, "document.body.innerText.includes('reviendra')"), said);
            app.evaluate(view, "document.querySelector('button').click(); 1");  // Recharger
        }
    };
    stopAndReload("true");
    const std::string back = "[libelle.value, journal.value, code.value].join()";
    EXPECT_TRUE(waitUntil([&] { return app.evaluate(back) == "Loyer decembre,Ventes,"; }));
    EXPECT_TRUE(waitUntil([&] { return app.evaluate(popup, "libelle.value") == "Fournitures"; }));

    gtk_window_destroy(app.delegate().childWindows().back());
    app.evaluate("libelle.value = ''; 1");
    ASSERT_TRUE(app.typeInto("libelle", "Avoir"));
    ASSERT_TRUE(kept(app.view(), "Avoir"));
    app.evaluate("location.href = '/saisie.html'; 1");  // left: what was typed goes with it
    ASSERT_TRUE(app.waitForLoad(server.url("/saisie.html")));
    stopAndReload("false");
    EXPECT_TRUE(waitUntil([&] { return app.evaluate("typeof montant") == "object"; }));
}

// A screen with no form, drawn by script after its load: what was typed in its input, text area,
// editable region and list comes back once the process ended and the screen is drawn again,
// never the field whose autocomplete names a password, nor into a field that took another's
// place.
TEST(Office, TypingOutsideFormsComesBackIntoTheSameFields) {
    SiteServer server;
    server.serveFolder(DELVARONTE_TEST_PAGES);
    RunningApp::provision(server.url("/ecran.html"));
    RunningApp app;
    app.activate();
    ASSERT_TRUE(waitUntil([&] { return app.evaluate("typeof cle") == "object"; }));
    ASSERT_TRUE(app.focusPage());
    for (const auto& [id, text] : {std::pair{"compte", "411000"},
                                   {"note", "Remarque"},
                                   {"detail", "Detail"},
                                   {"cle", "MotDePasse"}}) {
        app.evaluate(std::string(id) + ".focus(); 1");
        typeText(text);
        const std::string value = std::string(id) + ".value ?? " + id + ".innerText";
        ASSERT_TRUE(waitUntil([&] { return app.evaluate(value) == text; })) << id;
    }
    app.evaluate("journal.value = 'Ventes'; journal.dispatchEvent(new Event('change')); 1");
    const TypedFields& typed = Page::of(app.view())->typed();
    ASSERT_TRUE(waitUntil([&] {
        return typed.fields().find("Detail") != std::string::npos &&
               typed.fields().find("[false,true]") != std::string::npos;
    }));
    EXPECT_EQ(typed.fields().find("MotDePasse"), std::string::npos);
    EXPECT_NE(typed.fields().find("411000"), std::string::npos);

    app.evaluate("localStorage.autre = 'iban'; 1");
    for (const pid_t pid : webProcesses()) kill(pid, SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return app.heading() == "La page s'est arretee"; }));
    app.evaluate("document.querySelector('button').click(); 1");  // Recharger
    const std::string back =
        "[note.value, detail.innerText, journal.value, compte.value, "
        "compte.name, cle.value].join()";
    EXPECT_TRUE(waitUntil([&] { return app.evaluate(back) == "Remarque,Detail,Ventes,,iban,"; }))
        << app.evaluate(back);
}

// Ctrl+Q on a page with an unsaved entry asks the page's leave question first: "Rester" keeps
// the program running, "Quitter la page" ends it. A logout asks the same, and meanwhile the
// desktop hears that the program holds it.
TEST(Office, QuittingAsksAboutUnsavedWork) {
    SessionManager session;
    SiteServer server;
    server.serveFolder(DELVARONTE_TEST_PAGES);
    RunningApp::provision(server.url("/saisie.html"));
    RunningApp app;
    bool ended = false;
    app.seams.endProgram = [&](GApplication*) { ended = true; };
    app.activate();
    ASSERT_TRUE(app.waitForLoad(server.url("/saisie.html")));
    ASSERT_TRUE(app.typeInto("montant", "150"));  // the page asks once the user touched it
    AlertDriver driver;
    driver.press("Rester")
        .then([&](ShownAlert& shown) {
            EXPECT_EQ(session.logoutInhibitors().size(), 1u) << "the desktop hears of it";
            shown.press("Rester");
        })
        .then([&](ShownAlert& shown) {
            EXPECT_FALSE(ended) << "the program waits for the page's answer";
            shown.press("Quitter la page");
        });
    pressKeys("ctrl+q");
    ASSERT_TRUE(waitUntil([&] { return driver.pending() == 2; }));
    EXPECT_EQ(app.evaluate("montant.value"), "150");
    EXPECT_FALSE(ended) << "Rester";
    ASSERT_TRUE(session.registered());
    session.logOut();
    ASSERT_TRUE(waitUntil([&] { return driver.pending() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return session.logoutInhibitors().empty(); }));
    EXPECT_FALSE(ended) << "Rester, at the logout";
    // The user goes on with the entry: the engine asks again only after the user's own input.
    app.evaluate("montant.value = ''; 1");
    ASSERT_TRUE(app.typeInto("montant", "1500"));
    // A page busy when asked: the engine closes it after 50 ms without its question, which
    // still comes, and the program waits for it.
    app.evaluate(
        "setInterval(() => { const end = Date.now() + 300; while (Date.now() < end); }, 310); 1");
    pressKeys("ctrl+q");
    EXPECT_TRUE(waitUntil([&] { return driver.pending() == 0; })) << "asked";
    EXPECT_TRUE(waitUntil([&] { return ended; }));
}

// A form whose send the server cuts: "Retour", "Reessayer" and "Actualiser" never ask its
// address with a GET; they bring the form back as typed, and the entry reaches the server once sent
// again.
TEST(Office, AFormWhoseSendFailedComesBackAsTyped) {
    SiteServer server;
    server.serveFolder(DELVARONTE_TEST_PAGES);
    std::vector<std::string> received;  // the method and body of each request
    server.route("/enregistrer", [&](SoupServerMessage* message) {
        SoupMessageBody* body = soup_server_message_get_request_body(message);
        received.push_back(soup_server_message_get_method(message) +
                           (" " + std::string(body->data, size_t(body->length))));
        if (received.size() <= 3) {  // the link drops during the send
            g_io_stream_close(
                GRef<GIOStream>::adopt(soup_server_message_steal_connection(message)).get(),
                nullptr, nullptr);
            return;
        }
        SiteServer::respond(message, 200, "text/html", "<h1>Enregistre</h1>");
    });
    RunningApp::provision(server.url("/ecriture.html"));
    RunningApp app;
    app.activate();
    ASSERT_TRUE(app.waitForLoad(server.url("/ecriture.html")));
    ASSERT_TRUE(app.typeInto("libelle", "Loyer decembre"));
    app.evaluate("journal.value = 'Ventes'; lettre.checked = true; 1");
    // A password and a one-time code go with each send and are never kept nor filled back.
    const auto sendFails = [&] {
        app.evaluate("code.value = 's3cret'; otp.value = '424242'; 1");
        app.pressOn("envoyer");
        return waitUntil([&] { return app.heading() == "Connexion impossible"; });
    };
    const auto formIsBack = [&] {
        return waitUntil([&] {
            return app.evaluate(
                       "[libelle.value, journal.value, lettre.checked, code.value, "
                       "otp.value].join()") == "Loyer decembre,Ventes,true,,";
        });
    };
    ASSERT_TRUE(sendFails());
    app.action("goBack");
    EXPECT_TRUE(formIsBack()) << "Retour";
    ASSERT_TRUE(sendFails());
    app.evaluate("document.querySelector('button').click(); 1");  // Reessayer
    EXPECT_TRUE(formIsBack()) << "Reessayer";
    saveShot(app.delegate().window(), "form-back");
    ASSERT_TRUE(sendFails());
    app.action("reload");  // Actualiser
    EXPECT_TRUE(formIsBack()) << "Actualiser";
    app.evaluate("code.value = 's3cret'; otp.value = '424242'; 1");
    app.pressOn("envoyer");
    ASSERT_TRUE(waitUntil([&] { return app.heading() == "Enregistre"; }));
    ASSERT_EQ(received.size(), 4u) << "never the form's address with a GET";
    for (const std::string& request : received) {
        EXPECT_EQ(request,
                  "POST libelle=Loyer+decembre&journal=Ventes&lettre=on&code=s3cret&otp=424242&"
                  "jeton=7");
    }
}

// An entry form that focuses its amount field once its image is in, which the server sends
// late: the user who typed into the description meanwhile goes on typing there. Untouched, the
// page's focus goes where the page puts it.
TEST(Office, TypingStaysInTheFieldTheUserChoseWhenThePageLoads) {
    SiteServer server;
    server.serve("/", 200, "text/html", "<h1>Accueil</h1>");
    // The page's load handler takes the amount field by focus(), select() or a selection.
    for (const std::string call : {"focus()", "select()", "setSelectionRange(0, 0)"}) {
        server.serve("/saisie/" + call, 200, "text/html",
                     "<body onload=\"montant." + call +
                         "; document.title = 'chargee'\">"
                         "<input id=libelle><input id=montant><img src=/piece.png></body>");
    }
    SoupServerMessage* image = nullptr;
    server.route("/piece.png", [&](SoupServerMessage* message) {
        soup_server_message_pause(message);
        image = message;
    });
    RunningApp::provision(server.url("/"));
    RunningApp app;
    app.activate();
    ASSERT_TRUE(app.waitForLoad(server.url("/")));
    const auto sendImage = [&] {
        SiteServer::respond(image, 200, "image/png", "");
        soup_server_message_unpause(std::exchange(image, nullptr));
        return waitUntil([&] { return app.evaluate("document.title") == "chargee"; });
    };
    const auto openForm = [&](const std::string& call) {
        app.evaluate("location.href = '/saisie/" + call + "'; 1");
        return waitUntil(
            [&] { return image != nullptr && app.evaluate("typeof libelle") == "object"; });
    };
    ASSERT_TRUE(openForm("focus()"));
    ASSERT_TRUE(sendImage());
    EXPECT_EQ(app.evaluate("document.activeElement.id"), "montant");

    for (const std::string call : {"focus()", "select()", "setSelectionRange(0, 0)"}) {
        ASSERT_TRUE(openForm(call));
        ASSERT_TRUE(app.typeInto("libelle", "Bookkeeping via"));
        ASSERT_TRUE(sendImage());
        typeText(" Delvaronte");
        EXPECT_TRUE(waitUntil([&] {
            return app.evaluate("libelle.value") == "Bookkeeping via Delvaronte";
        })) << call
            << ": " << app.evaluate("libelle.value") << " | " << app.evaluate("montant.value");
    }
}
