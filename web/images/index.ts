export * from "./imageFiles";
export { uploadAvatarFromHeader, type HeaderUploadHooks } from "./headerUpload";
