#pragma once

#include <QString>

class QIODevice;

namespace qv::nfe {

// The mail component the invoice component sends through. Nothing in the
// program assigns one yet; SendMail without it fails with its message.
class MailSender {
public:
    virtual ~MailSender() = default;

    // Forgets recipients, subject, bodies and attachments.
    virtual void Clear() = 0;
    virtual void AddAddress(const QString& address) = 0;
    virtual void AddCC(const QString& address) = 0;
    virtual void AddReplyTo(const QString& address) = 0;
    virtual void SetSubject(const QString& subject) = 0;
    // The body and its plain-text alternative.
    virtual void SetBody(const QString& body) = 0;
    virtual void SetAltBody(const QString& body) = 0;
    virtual void ClearAttachments() = 0;
    virtual void AddAttachment(QIODevice& data, const QString& name) = 0;
    virtual void AddAttachmentFile(const QString& fileName) = 0;
    // Throws on failure.
    virtual void Send() = 0;
};

} // namespace qv::nfe
