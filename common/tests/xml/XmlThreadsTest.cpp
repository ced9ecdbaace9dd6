/*
 * Four threads, each with its own XmlParser, alternate 200 times between a valid document carrying
 * the round number in an attribute and one fixed malformed input. A wrong attribute, a bad input
 * that parses, or an unexpected native error code adds to a shared atomic counter, which must end
 * at zero.
 */
#include "common/framework/xml/XmlParser.h"

#include "common/QuenlorException.h"

#include <gtest/gtest.h>

#include <libxml/xmlerror.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Each thread's parser sees only its own thread's errors.
TEST(XmlParserThreads, ParsersOnSeveralThreadsKeepTheirErrorsApart)
{
    // Each input is paired with the libxml2 error code its parse must report. Thread t uses entry
    // t, so each thread expects a different code.
    const std::vector<std::pair<std::string, int>> bad{{"<a>", XML_ERR_TAG_NOT_FINISHED},
                                                       {"<a></b>", XML_ERR_TAG_NAME_MISMATCH},
                                                       {"<a/><b/>", XML_ERR_DOCUMENT_END},
                                                       {" ", XML_ERR_DOCUMENT_EMPTY}};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < bad.size(); ++t)
    {
        threads.emplace_back([&, t] {
            XmlParser parser;
            for (int round = 0; round < 200; ++round)
            {
                parser.startParsing("<r><s a=\"" + std::to_string(round) + "\"/></r>", false);
                std::unique_ptr<AbstractXmlElement> child(parser.getFirstChildElement());
                if (child->getProperty("a") != std::to_string(round))
                    ++wrong;
                try
                {
                    parser.startParsing(bad[t].first, false);
                    // Reaching this line means the malformed input parsed without throwing.
                    ++wrong;
                }
                catch (const QuenlorException& e)
                {
                    if (e.GetNativeError() != bad[t].second)
                        ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
