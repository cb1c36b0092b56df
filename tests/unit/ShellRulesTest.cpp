#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>

#include "TempDir.h"

#include "shell/DownloadNames.h"
#include "shell/DrawingPath.h"
#include "shell/ErrorPage.h"
#include "shell/NavigationPolicy.h"
#include "shell/PageDialogGuard.h"
#include "shell/WindowGeometry.h"
#include "shell/Zoom.h"
#include "ui/UriParts.h"

using namespace delvaronte;

TEST(WindowGeometry, MainWindowTakesNineTenthsUpTo1440By900Centred) {
    EXPECT_EQ(mainWindowRect(Rect{0, 0, 1920, 1050}), (Rect{240, 75, 1440, 900}));
    EXPECT_EQ(mainWindowRect(Rect{0, 0, 1280, 800}), (Rect{64, 40, 1152, 720}));
    EXPECT_EQ(mainWindowRect(Rect{0, 25, 1440, 875}), (Rect{72, 68.75, 1296, 787.5}));
    EXPECT_EQ(mainWindowRect(std::nullopt), (Rect{64, 40, 1152, 720})) << "no monitor";
    EXPECT_EQ(mainWindowRect(Rect{1920, 0, 2560, 1440}), (Rect{2480, 270, 1440, 900}));
}

TEST(WindowGeometry, PopupTakesWhatThePageAskedForCentredAndUnclamped) {
    const Rect screen{0, 0, 1920, 1050};
    EXPECT_EQ(popupRect(screen, 600, 400), (Rect{660, 325, 600, 400}));
    EXPECT_EQ(popupRect(screen, std::nullopt, std::nullopt), (Rect{360, 125, 1200, 800}));
    EXPECT_EQ(popupRect(screen, 600, std::nullopt), (Rect{660, 125, 600, 800}));
    EXPECT_EQ(popupRect(screen, std::nullopt, 400), (Rect{360, 325, 1200, 400}));
    EXPECT_EQ(popupRect(screen, 3000, 400).x, -540);
    EXPECT_EQ(popupRect(std::nullopt, std::nullopt, std::nullopt), (Rect{40, 0, 1200, 800}));
}

TEST(Zoom, StepsAccumulateAndStopAtTheFloor) {
    double zoom = kZoomActualSize;
    zoom = zoomedIn(zoomedIn(zoom));
    EXPECT_EQ(zoom, 1.2000000000000002);

    zoom = kZoomActualSize;
    for (int i = 0; i < 5; ++i) zoom = zoomedOut(zoom);
    EXPECT_EQ(zoom, 0.5000000000000001);
    zoom = zoomedOut(zoom);
    EXPECT_EQ(zoom, 0.5);
    EXPECT_EQ(zoomedOut(zoomedOut(zoom)), 0.5);

    zoom = kZoomActualSize;
    for (int i = 0; i < 100; ++i) zoom = zoomedIn(zoom);
    EXPECT_GT(zoom, 10.9) << "no upper limit";
    EXPECT_EQ(kZoomActualSize, 1.0);
}

TEST(NavigationPolicy, DecidesWhereEachNavigationGoes) {
    using Kind = NavigationKind;
    using Verdict = NavigationVerdict;
    const std::string home = "https://compta.exemple.ma/app/";
    struct Case {
        const char* name;
        std::string home;
        std::string url;
        Kind kind;
        Verdict verdict;
    };
    const Case cases[] = {
        {"same host link", home, "https://compta.exemple.ma/factures", Kind::LinkActivated,
         Verdict::Allow},
        {"same host, other port and scheme", home, "http://compta.exemple.ma:8080/x",
         Kind::LinkActivated, Verdict::Allow},
        {"other host link", home, "https://www.dgi.gov.ma/", Kind::LinkActivated,
         Verdict::OpenWithSystemCancel},
        {"host differing in case", "https://Compta.Exemple.MA/", "https://compta.exemple.ma/x",
         Kind::LinkActivated, Verdict::Allow},
        {"sub-domain", home, "https://aide.compta.exemple.ma/", Kind::LinkActivated,
         Verdict::OpenWithSystemCancel},
        {"parent domain", home, "https://exemple.ma/", Kind::LinkActivated,
         Verdict::OpenWithSystemCancel},
        {"empty home address", "", "https://compta.exemple.ma/", Kind::LinkActivated,
         Verdict::OpenWithSystemCancel},
        {"unparsable home address", "compta", "https://compta.exemple.ma/", Kind::LinkActivated,
         Verdict::OpenWithSystemCancel},
        {"form post to another host", home, "https://paiement.exemple.com/", Kind::FormSubmitted,
         Verdict::Allow},
        {"redirect or script to another host", home, "https://sso.exemple.com/login", Kind::Other,
         Verdict::Allow},
        {"back to another host", home, "https://sso.exemple.com/", Kind::BackForward,
         Verdict::Allow},
        {"reload of another host", home, "https://sso.exemple.com/", Kind::Reload, Verdict::Allow},
        {"mailto link", home, "mailto:compta@exemple.ma", Kind::LinkActivated,
         Verdict::OpenWithSystemCancel},
        {"tel link", home, "tel:+212522000000", Kind::LinkActivated, Verdict::OpenWithSystemCancel},
        {"file link", home, "file:///etc/passwd", Kind::LinkActivated, Verdict::Cancel},
        {"file link with a host", home, "file://serveur/partage/a.pdf", Kind::LinkActivated,
         Verdict::Cancel},
        {"smb link", home, "smb://serveur/partage", Kind::LinkActivated, Verdict::Cancel},
        {"custom scheme", home, "compta-sync://ouvrir?id=3", Kind::LinkActivated, Verdict::Cancel},
        {"custom scheme with a host", home, "zoommtg://zoom.us/join", Kind::LinkActivated,
         Verdict::Cancel},
        {"javascript: link", home, "javascript:void(0)", Kind::LinkActivated, Verdict::Allow},
        {"data: link", home, "data:text/plain,abc", Kind::LinkActivated, Verdict::Allow},
        {"about:blank", home, "about:blank", Kind::Other, Verdict::Allow},
        {"no address", home, "", Kind::LinkActivated, Verdict::Allow},
        {"leading dash", home, "-https://www.exemple.com/", Kind::LinkActivated, Verdict::Allow},
        {"Latin-1 escape in the query", home, "https://compta.exemple.ma/q?soc=Soci%E9t%E9",
         Kind::LinkActivated, Verdict::Allow},
        {"bare percent, other host", home, "https://www.dgi.gov.ma/taux?t=20%", Kind::LinkActivated,
         Verdict::OpenWithSystemCancel},
        {"escaped NUL in the path", home, "https://compta.exemple.ma/a%00b", Kind::LinkActivated,
         Verdict::Allow},
        {"redirect of a link to another host", home, "https://sso.exemple.com/login",
         Kind::Redirect, Verdict::Allow},
        {"mailto from a script", home, "mailto:compta@exemple.ma?subject=Relev%E9", Kind::Other,
         Verdict::OpenWithSystemCancel},
        {"mailto form", home, "mailto:compta@exemple.ma", Kind::FormSubmitted,
         Verdict::OpenWithSystemCancel},
        {"file: from a script", home, "file:///etc/passwd", Kind::Other, Verdict::Cancel},
        {"custom scheme from a redirect", home, "compta-sync://ouvrir", Kind::Redirect,
         Verdict::Cancel},
        {"blob export", home, "blob:https://compta.exemple.ma/5e1c", Kind::LinkActivated,
         Verdict::Allow},
        {"international home host, engine's ASCII form", "https://soci\xC3\xA9t\xC3\xA9.ma/",
         "https://xn--socit-esab.ma/bilan", Kind::LinkActivated, Verdict::Allow},
        {"IPv6 other host", home, "http://[::1]:8080/", Kind::LinkActivated,
         Verdict::OpenWithSystemCancel},
        {"127.0.0.1 and localhost are two hosts", "http://127.0.0.1:8000/",
         "http://localhost:8000/", Kind::LinkActivated, Verdict::OpenWithSystemCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideNavigation(c.home, c.url, c.kind), c.verdict);
    }
}

TEST(ErrorPage, IsTheFixedTextToTheByte) {
    // SHA-256 of the page as it must be, computed apart from this code.
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(kConnectionErrorPage, std::strlen(kConnectionErrorPage), digest.data(), &length,
               EVP_sha256(), nullptr);
    std::string hex;
    for (const unsigned char byte : digest) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    EXPECT_EQ(std::strlen(kConnectionErrorPage), 831u);
    EXPECT_EQ(hex, "000e10eb7b48756484dee5f5e4f6f01686187f99bad022bc899077354d37e058");
}

TEST(UriParts, HostIsReadAsTheEngineReadsIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://compta.exemple.ma/q?soc=Soci%E9t%E9", "compta.exemple.ma"},
        {"https://compta.exemple.ma/taux?t=20%", "compta.exemple.ma"},
        {"https://compta.exemple.ma/%00", "compta.exemple.ma"},
        {"https://compta.exemple.ma#frag", "compta.exemple.ma"},
        {"HTTPS://Compta.Exemple.MA:8443/", "compta.exemple.ma"},
        {"https://user:p%40ss@compta.exemple.ma/", "compta.exemple.ma"},
        {"https://a@b@compta.exemple.ma/", "compta.exemple.ma"},
        {"http://[::1]:8080/", "::1"},
        {"http://[fe80::1/", ""},
        {"https://soci\xC3\xA9t\xC3\xA9.ma/", "xn--socit-esab.ma"},
        {"https://soci%C3%A9t%C3%A9.ma/", "xn--socit-esab.ma"},
        {"http://www\xF9\xF9.ma/", "www\xF9\xF9.ma"},
        {"http://x%F9/", "x\xF9"},
        {"mailto:compta@exemple.ma", ""},
        {"file:///etc/passwd", ""},
        {"http:///", ""},
        {"compta.exemple.ma/x", ""},
        {"", ""},
    };
    for (const auto& [url, host] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(uriHost(url), host);
    }
}

TEST(NavigationPolicy, HandOffsNeedTheUserAndComeAtMostOnceASecond) {
    struct Case {
        bool gesture;
        std::optional<int64_t> last;
        int64_t now;
        bool handed;
    };
    const Case cases[] = {
        {true, std::nullopt, 0, true},          // the first click
        {false, std::nullopt, 0, false},        // a script on its own
        {true, 5'000'000, 5'999'999, false},    // a second click within the second
        {true, 5'000'000, 6'000'000, true},     // one second later
        {false, 5'000'000, 60'000'000, false},  // a script, however late
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mayHandOff(c.gesture, c.last, c.now), c.handed) << c.now;
    }
}

TEST(PageDialogGuard, OffersToBlockFromTheThirdDialogOfARun) {
    constexpr int64_t s = 1'000'000;
    PageDialogGuard guard;
    // Each pair: when the dialog starts, when it is answered.
    const std::tuple<int64_t, int64_t, bool> run[] = {
        {0, 1 * s, false},       {2 * s, 3 * s, false},  {4 * s, 20 * s, true},
        {30 * s, 31 * s, true},   // the reader took 16 s, the page came back within 10
        {42 * s, 43 * s, false},  // more than ten seconds after the last: a new run
        {44 * s, 45 * s, false}, {55 * s, 56 * s, true},
    };
    for (const auto& [start, end, offers] : run) {
        EXPECT_EQ(guard.starting(start), offers) << start / s;
        guard.ended(end);
    }
    EXPECT_FALSE(guard.blocked());
    guard.block();
    EXPECT_TRUE(guard.blocked());
    guard.reset();
    EXPECT_FALSE(guard.blocked());
    EXPECT_FALSE(guard.starting(57 * s)) << "a reloaded page starts afresh";
}

TEST(DownloadNames, OfferOnlyAPlainFileNameThatFits) {
    const std::string longStem(300, 'a');
    const std::pair<std::string, std::string> cases[] = {
        {"rapport.csv", "rapport.csv"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Users\\compta\\bilan.pdf", "bilan.pdf"},
        {".bashrc", "bashrc"},
        {"..", "telechargement"},
        {"", "telechargement"},
        {"dossier/", "telechargement"},
        {"bilan\n2026.pdf", "bilan2026.pdf"},
        {"  facture 12.pdf  ", "facture 12.pdf"},
        {"d\xC3\xA9"
         "claration.xml",
         "d\xC3\xA9"
         "claration.xml"},
        {longStem + ".xlsx", std::string(250, 'a') + ".xlsx"},
        {longStem + ".une-extension-trop-longue", std::string(255, 'a')},
        // The cut at byte 251 would split an "e" with its accent: it falls before it.
        {"xx" +
             [] {
                 std::string e;
                 for (int i = 0; i < 200; ++i) e += "\xC3\xA9";
                 return e;
             }() +
             ".pdf",
         "xx" +
             [] {
                 std::string e;
                 for (int i = 0; i < 124; ++i) e += "\xC3\xA9";
                 return e;
             }() +
             ".pdf"},
    };
    for (const auto& [suggested, offered] : cases) {
        SCOPED_TRACE(suggested);
        EXPECT_EQ(safeFileName(suggested), offered);
        EXPECT_LE(safeFileName(suggested).size(), kMaxFileNameBytes);
    }
}

TEST(DownloadNames, EachDownloadHasAPartialFileOfItsOwn) {
    delvaronte::testing::TempDir folder;
    const std::string chosen = folder.file("bilan.pdf");
    const std::string first = createPartialFile(chosen);
    const std::string second = createPartialFile(chosen);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    for (const std::string& partial : {first, second}) {
        const std::filesystem::path path(partial);
        EXPECT_EQ(path.parent_path(), folder.path());
        EXPECT_TRUE(path.filename().string().starts_with(".bilan.pdf")) << partial;
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(chosen)) << "the chosen name is not touched";

    const std::string longest = createPartialFile(folder.file(std::string(250, 'a') + ".pdf"));
    EXPECT_FALSE(longest.empty()) << "a name that fits has a partial name that fits too";
    EXPECT_TRUE(createPartialFile("bilan.pdf").empty()) << "never a relative path";
    EXPECT_TRUE(createPartialFile(folder.file("absent/bilan.pdf")).empty());
}

TEST(DrawingPath, CairoWhereOpenGlWouldRunOnTheProcessor) {
    using Path = DrawingPath;
    struct Case {
        const char* name;
        DrawingFacts facts;
        Path path;
    };
    const Case cases[] = {
        {"no GPU device", {"", "", false, std::nullopt}, Path::Cairo},
        {"GPU device, not asked yet", {"", "", true, std::nullopt}, Path::AskOpenGl},
        {"llvmpipe", {"", "", true, "llvmpipe (LLVM 15.0.6, 256 bits)"}, Path::Cairo},
        {"softpipe", {"", "", true, "softpipe"}, Path::Cairo},
        {"classic swrast", {"", "", true, "Software Rasterizer"}, Path::Cairo},
        {"zink on lavapipe",
         {"", "", true, "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6))"},
         Path::Cairo},
        {"WSL's WARP", {"", "", true, "D3D12 (Microsoft Basic Render Driver)"}, Path::Cairo},
        {"SwiftShader", {"", "", true, "Google SwiftShader"}, Path::Cairo},
        {"Intel", {"", "", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, Path::AsGtkChooses},
        {"AMD",
         {"", "", true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)"},
         Path::AsGtkChooses},
        {"virgl, the host's GPU",
         {"", "", true, "virgl (Mesa Intel(R) Xe Graphics)"},
         Path::AsGtkChooses},
        {"no context could be made", {"", "", true, ""}, Path::AsGtkChooses},
        {"Mesa forced to software", {"", "true", true, std::nullopt}, Path::Cairo},
        {"Mesa's switch off", {"", "0", true, "Mesa Intel(R) Iris"}, Path::AsGtkChooses},
        {"the user's renderer, no GPU", {"gl", "", false, std::nullopt}, Path::AsGtkChooses},
        {"the user's renderer on llvmpipe", {"ngl", "1", true, "llvmpipe"}, Path::AsGtkChooses},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseDrawingPath(c.facts), c.path) << c.name;
}
