#pragma once

// The simulated Nestrel network of nestrel_sim.py (the central login service
// and one server), for C++ tests run under tests/support/with-testca:
//
//   NestrelSim sim({"admin:secret:admin", "bob:pw:user"});
//   // settings.ini: "[Domain]\nDomain=" + sim.domain()
//   sim.setFaults(R"({"login": {"kind": "error", "code": 42}})");
//   auto requests = sim.requests();   // both peers, in arrival order

#include "HttpsPeer.h"

#include <string>
#include <vector>

namespace testpeer
{
class NestrelSim : public PeerProcess
{
public:
    // accounts: "NAME:PASSWORD[:admin|:user]"; extra: further options of
    // nestrel_sim.py ("--stashwell-enabled", "--central-port", ...).
    explicit NestrelSim(const std::vector<std::string>& accounts, const std::vector<std::string>& extra = {})
        : PeerProcess("nestrel_sim.py", arguments(accounts, extra)),
          m_centralPort(readyNumber("central_port")),
          m_serverPort(readyNumber("server_port"))
    {
    }

    int centralPort() const { return m_centralPort; }
    int serverPort() const { return m_serverPort; }

    // The value of settings.ini's "Domain" key that reaches the central service.
    std::string domain() const { return "example.localhost:" + std::to_string(m_centralPort); }
    // The base URL that the central service names.
    std::string serverURL() const { return "https://nas1.localhost:" + std::to_string(m_serverPort); }

    // faults.json, as nestrel_sim.py describes it; "{}" clears every fault.
    void setFaults(const std::string& json) const { writeControlFile("faults.json", json); }

    // Whether a request went to the central service (else to the server).
    bool isCentral(const RecordedRequest& request) const
    {
        return request.header("Host") == "www." + domain();
    }

private:
    static std::vector<std::string> arguments(const std::vector<std::string>& accounts,
                                              const std::vector<std::string>& extra)
    {
        std::vector<std::string> args = extra;
        if (!accounts.empty())
        {
            args.push_back("--accounts");
            args.insert(args.end(), accounts.begin(), accounts.end());
        }
        return args;
    }

    int m_centralPort;
    int m_serverPort;
};
}
