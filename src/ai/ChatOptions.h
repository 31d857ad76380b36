#pragma once

#include <QtGlobal>

#include <optional>

// How the model picks its tokens and how long it may answer.
struct ChatOptions
{
    enum class Sampling {
        // Always the most likely token.
        greedy,
        // At random among the `topK` most likely tokens, with an optional fixed seed.
        random,
    };

    Sampling sampling = Sampling::greedy;
    int topK = 0;
    std::optional<quint64> seed;
    // None: the server's own default. A greedy request ignores it.
    std::optional<double> temperature;
    // The longest answer, in tokens.
    int maximumResponseTokens = 0;

    static ChatOptions greedy(int maximumResponseTokens)
    {
        ChatOptions options;
        options.maximumResponseTokens = maximumResponseTokens;
        return options;
    }
    static ChatOptions random(int topK, std::optional<quint64> seed, std::optional<double> temperature,
                                    int maximumResponseTokens)
    {
        ChatOptions options;
        options.sampling = Sampling::random;
        options.topK = topK;
        options.seed = seed;
        options.temperature = temperature;
        options.maximumResponseTokens = maximumResponseTokens;
        return options;
    }
};
