// Settings an office sets once for every desk: a dconf system database made here (a dconf
// profile points at it), its locks, the user's own values, `show` naming where each comes
// from, and the program following a change as it is made.
#include "Harness.h"
#include "config/Settings.h"
#include "shell/rules/DownloadNames.h"
#include "shell/rules/SupportReport.h"

using namespace delvaronte;
using namespace delvaronte::testing;

TEST(Fleet, LockedDefaultsBeatTheUserAndShowSaysWhereEachComesFrom) {
    const TempDir folder;
    const auto keyfiles = folder.path() / "bureau.d";
    std::filesystem::create_directories(keyfiles / "locks");
    writeFile(keyfiles / "00-bureau",
              "[ma/delvaronte/Delvaronte]\nremember-sign-in=false\ndefault-zoom=1.25\n"
              "page-inspector=false\nupdate-manifest-url='https://u:mdp@maj.exemple.ma/"
              "v.json?cle=JETON#x'\nnegotiate-addresses=['https://u:mdp@compta.exemple.ma/"
              "app?cle=JETON']\nrefused-download-extensions=['exe', 'msi']\n");
    writeFile(keyfiles / "locks" / "bureau",
              "/ma/delvaronte/Delvaronte/remember-sign-in\n"
              "/ma/delvaronte/Delvaronte/refused-download-extensions\n");
    writeFile(folder.file("profile"), "user-db:user\nfile-db:" + folder.file("bureau") + "\n");
    // This desk, for the commands run here and what they start.
    for (const auto& [name, value] : Environment{{"GSETTINGS_BACKEND", "dconf"},
                                                 {"DCONF_PROFILE", folder.file("profile")},
                                                 {"XDG_RUNTIME_DIR", folder.path().string()},
                                                 {"XDG_CONFIG_HOME", folder.file("config")}})
        g_setenv(name.c_str(), value.c_str(), TRUE);
    int status = -1;
    runToEnd({"dconf", "compile", folder.file("bureau"), keyfiles.string()}, &status);
    ASSERT_EQ(status, 0) << "dconf compile";
    Launched service({"/usr/libexec/dconf-service"}, {});
    const std::string key = "ma.delvaronte.Delvaronte";
    ASSERT_TRUE(waitPolling([&] {
        runToEnd({"gsettings", "set", key, "default-zoom", "1.5"}, &status);
        return status == 0;
    }));
    runToEnd({"gsettings", "set", key, "remember-sign-in", "true"}, &status);
    EXPECT_NE(status, 0) << "locked";
    // The service writes the user's database after it answered the set: read once it has.
    ASSERT_TRUE(waitPolling([&] {
        return runToEnd({"gsettings", "get", key, "default-zoom"}).starts_with("1.5");
    }));

    const std::string shown = runToEnd({DELVARONTE_CONFIG_TOOL, "show"});
    for (const char* line : {"  remember-sign-in = false (Defini par l'administrateur)\n",
                             "  page-inspector = false (defaut de l'administrateur)\n",
                             "  default-zoom = 1.5 (choisi par l'utilisateur)\n",
                             "  update-check = true (par defaut)\n",
                             "  update-manifest-url = 'https://maj.exemple.ma/v.json' (defaut de "
                             "l'administrateur)\n",
                             "  negotiate-addresses = ['https://compta.exemple.ma/app'] (defaut de "
                             "l'administrateur)\n",
                             "  refused-download-extensions = ['exe', 'msi'] (Defini par "
                             "l'administrateur)\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
}

// A change reaches the running program without a restart.
TEST_F(AppOnDemoSite, TheOfficesSettingsAreFollowedAsTheyChange) {
    const GRef<GSettings> settings = programSettings();  // the schema of the build folder
    WebKitSettings* engine = webkit_web_view_get_settings(app_.view());
    g_settings_set_boolean(settings.get(), "page-inspector", FALSE);
    EXPECT_TRUE(waitUntil([&] { return !webkit_settings_get_enable_developer_extras(engine); }));
    WebKitWebContext* context = webkit_web_view_get_context(app_.view());
    ASSERT_TRUE(waitUntil([&] {
        return !gtk_widget_get_visible(app_.delegate().splash()->view()) &&
               webkit_web_context_get_spell_checking_enabled(context);
    })) << "on once the first page is on the screen";
    g_settings_set_boolean(settings.get(), "spell-checking", FALSE);
    EXPECT_TRUE(waitUntil([&] { return !webkit_web_context_get_spell_checking_enabled(context); }));
    // A link to a kept host stays in the window.
    const char* const kept[] = {"localhost", nullptr};
    g_settings_set_strv(settings.get(), "kept-hosts", kept);
    const std::string there = server_.url("/factures.html", "localhost");
    app_.evaluate("const k = document.createElement('a'); k.id = 'k'; k.href = '" + there +
                  "'; k.textContent = 'k'; document.body.append(k); 1");
    app_.pressOn("k");
    EXPECT_TRUE(app_.waitForLoad(there));
    EXPECT_TRUE(opened_.empty());
    // Downloads straight into the office's folder, never over a file of the same name.
    const TempDir folder;
    g_settings_set_string(settings.get(), "downloads-folder", folder.path().c_str());
    g_settings_set_boolean(settings.get(), "ask-where-to-save", FALSE);
    server_.serve("/releve.bin", 200, "application/octet-stream", "411000;18600");
    AlertDriver driver;
    driver.press("Fermer").press("Fermer");
    for (size_t left : {1, 0}) {
        app_.evaluate("location.href = '/releve.bin'; 1");
        ASSERT_TRUE(waitUntil([&] { return driver.pending() == left; }));
    }
    EXPECT_EQ(readFile(folder.file("releve (2).bin")), "411000;18600");
    // A kind of file the office refuses: the user is told why, and nothing is written.
    const char* const refused[] = {"exe", ".BIN", nullptr};
    g_settings_set_strv(settings.get(), "refused-download-extensions", refused);
    driver.press("OK");
    app_.evaluate("location.href = '/releve.bin'; 1");
    ASSERT_TRUE(waitUntil([&] { return driver.pending() == 0; }));
    EXPECT_EQ(driver.seen().back().informative, refusedDownloadText("releve.bin", "bin"));
    const auto files = std::filesystem::directory_iterator(folder.path());
    EXPECT_EQ(std::distance(begin(files), end(files)), 2);
}

// An address from another program: the home host's into the window, another host's to the
// browser, what is no web address nowhere.
TEST_F(AppOnDemoSite, AnAddressFromAnotherProgramGoesWhereItBelongs) {
    const auto open = [&](const std::string& uri) {
        const auto file = GRef<GFile>::adopt(g_file_new_for_commandline_arg(uri.c_str()));
        GFile* files[] = {file.get()};
        g_application_open(G_APPLICATION(gtk_window_get_application(app_.delegate().window())),
                           files, 1, "");
    };
    open(server_.url("/factures.html"));
    EXPECT_TRUE(app_.waitForLoad(server_.url("/factures.html")));
    for (const char* elsewhere :
         {"notes.txt", "mailto:compta@exemple.ma", "file:///etc/passwd", "ftp://localhost/x"})
        open(elsewhere);
    open(server_.url("/factures.html", "localhost"));
    EXPECT_EQ(opened_, std::vector<std::string>{server_.url("/factures.html", "localhost")});
}

// What support gets: the desk's setup, each setting and its source, the failed loads by host;
// never a cookie, a typed text, a query or the password (each holds "secret").
TEST_F(AppOnDemoSite, TheSupportTextHoldsNoSecret) {
    const GRef<GSettings> settings = programSettings();
    g_settings_set_string(settings.get(), "downloads-folder", "/srv/Dossier client secret");
    g_settings_set_string(settings.get(), "update-manifest-url", "https://maj.test/?cle=secret");
    const char* const negotiated[] = {"http://u:secret@compta.test:8080/app?cle=secret", nullptr};
    g_settings_set_strv(settings.get(), "negotiate-addresses", negotiated);
    ASSERT_TRUE(visit("/lettre.html?client=query-secret"));
    app_.evaluate("document.cookie = 'session=cookie-secret'; 1");
    ASSERT_TRUE(app_.typeInto("texte", "typed-secret"));
    app_.evaluate("location.href = 'http://127.0.0.1:" + std::to_string(closedPort()) +
                  "/x?jeton=query-secret'; 1");
    ASSERT_TRUE(
        waitUntil([&] { return app_.delegate().supportText().find("  20") != std::string::npos; }));
    const std::string text = app_.delegate().supportText();
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_NE(text.find("  remember-sign-in = true (par defaut)\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" http://127.0.0.1 : "), std::string::npos) << text;
    EXPECT_NE(text.find("  update-manifest-url = 'https://maj.test:443' (choisi par"),
              std::string::npos);
    EXPECT_NE(text.find("  downloads-folder = 'defini' (choisi par"), std::string::npos);
    EXPECT_NE(text.find("  negotiate-addresses = ['http://compta.test:8080'] (choisi par"),
              std::string::npos);
    EXPECT_LE(text.size(), kSupportTextLimit);
}
