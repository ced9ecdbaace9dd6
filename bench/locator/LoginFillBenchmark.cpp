// The login page's fill of its server list after a search that heard a
// flood of 4,096 sources (a full list: as many servers as a search keeps),
// beside the toolkit's own cost of a full list in a bare combo box: filled
// in one batch (the reference), and entry by entry. The page
// fills its lists once per process, so its row has one iteration: run the
// program several times (bench/run-locator does). Needs an X server.
#include "bench/locator/RunBenchmarks.h"
#include "wizard/LoginPage.h"
#include "wizard/tests/pages/PageProxies.h"

#include "locator/kpLocatorThread.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/wizard.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace
{
// The entries of the bare combo boxes: as many servers as one search keeps.
const unsigned int kEntries = 1024;
// The sources of the flood that the page's search heard.
const unsigned int kFloodSources = 4096;

std::string serverName(unsigned int i)
{
    return "nas" + std::to_string(i);
}

// Lets the toolkit lay out and draw what changed.
void settle()
{
    wxYield();
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The first showing of the login page after a search that heard a flood of
// kFloodSources configured servers: the list holds as many as the search
// kept.
void BM_LoginPageFill(benchmark::State& state)
{
    auto* facade = new pagetest::TestApplicationFacade();
    auto* discovery = new pagetest::TestDiscoveryProxy();
    discovery->initialize(ApplicationFacade::key);
    facade->registerProxy(discovery);
    CServerInfo search;
    for (unsigned int i = 0; i < kFloodSources; ++i)
    {
        const std::string text = "Hello there. I am at 10.0.0.1. Time is 1234 and I am hungry.Hostname:<" +
                                 serverName(i) + ".home>.CPU:<arm>.Distribution:<x>.Status:<16>";
        kpLocatorThread::HandleDatagram(search, text.c_str(), 0x0A000001u + i);
    }
    discovery->servers() = search.servers;
    unsigned int entries = 0;
    for (auto _ : state)
    {
        auto* wizard = new wxWizard(nullptr, wxID_ANY, "Login fill");
        auto* page = new LoginPage(wizard);
        wizard->Show();
        settle();
        const auto start = std::chrono::steady_clock::now();
        wizard->ShowPage(page, true);
        settle();
        state.SetIterationTime(secondsSince(start));
        auto* box = dynamic_cast<wxComboBox*>(wxWindow::FindWindowByName("nestrelNameComboBox", wizard));
        entries = box != nullptr ? box->GetCount() : 0;
        wizard->Destroy();
        settle();
    }
    if (entries != search.servers.size())
        state.SkipWithError(("the page holds " + std::to_string(entries) + " entries").c_str());
    state.counters["entries"] = entries;
}
BENCHMARK(BM_LoginPageFill)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same list in a bare combo box on a frame: state.range(0) 1 fills it
// in one batch inside Freeze/Thaw (the reference), 0 entry by entry.
void BM_ComboBoxFill(benchmark::State& state)
{
    const bool batch = state.range(0) == 1;
    wxArrayString names;
    for (unsigned int i = 0; i < kEntries; ++i)
        names.push_back(serverName(i));
    for (auto _ : state)
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Combo box fill");
        auto* box = new wxComboBox(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0, nullptr,
                                   wxCB_DROPDOWN);
        frame->Show();
        settle();
        const auto start = std::chrono::steady_clock::now();
        if (batch)
        {
            box->Freeze();
            box->Append(names);
            box->Thaw();
        }
        else
        {
            for (const wxString& name : names)
                box->Append(name);
        }
        settle();
        state.SetIterationTime(secondsSince(start));
        frame->Destroy();
        settle();
    }
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_ComboBoxFill)->ArgName("batch")->Arg(1)->Arg(0)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    if (!runBenchmarks(argc, argv))
        return 1;
    wxEntryCleanup();
    return 0;
}
